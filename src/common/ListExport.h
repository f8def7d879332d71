#pragma once

#include "common/Csv.h"
#include "common/ReportListModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class AppContext;
class Prompt;

// What a list's popup hands to the outside world from its selected rows (never its check marks, never the
// store): a CSV file, one column as clipboard text, the item page addresses, the page to open. Column
// numbers are the model's: 0 is the row caption.
namespace ListExport {

// "选中项另存为..." of one list.
struct SaveAs
{
    QString prefix; // "sExport", "tExport"
    QString doneMessage;
};

// prefix + the time as yyyyMMddHHmmss.
QString suggestedName(const QString& prefix, const QDateTime& now);
// The header (every column's caption, an empty field for a column without one) and one line per selected
// row, in list order, with the row's value for every column.
QList<QStringList> lines(const ReportListModel& list, const QList<int>& selectedRows);
// The save dialog, the file (CR LF, quoted where a value needs it) and the message. A file that cannot be
// written is told, and nothing else happens.
void save(AppContext& ctx, const SaveAs& saveAs, const ReportListModel& list, const QList<int>& selectedRows);

// The save dialog's filters of every CSV export: GB18030 (the default, which Excel on Chinese Windows reads)
// and UTF-8 with a byte-order mark (which Excel reads everywhere and which loses no character).
QString csvFilters();
Csv::FileEncoding encodingOfFilter(const QString& filter);
// The save dialog and the file in the encoding its filter names; false when cancelled or not written (told).
bool saveCsv(Prompt& prompt, const QString& suggestedName, const QList<QStringList>& lines);

// The column's values of the selected rows joined by CR LF; empty values before the first non-empty one
// give no line. Empty when there is nothing to copy.
QString columnText(const ReportListModel& list, const QList<int>& selectedRows, int column);

// The item page of an item id: the item page address + "?id=" + the id.
QUrl itemPage(const QString& itemUrl, const QString& numIid);
// "复制URL链接": the selected rows' item page addresses joined by CR LF; empty when none is selected.
QString itemPages(const ReportListModel& list, const QList<int>& selectedRows, int numIidColumn,
                  const QString& itemUrl);
// "打开所选项网页地址": the first selected row's item page; invalid when none is selected or the row has no
// item id.
QUrl pageToOpen(const ReportListModel& list, const QList<int>& selectedRows, int numIidColumn, const QString& itemUrl);

} // namespace ListExport
