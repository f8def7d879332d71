#include "common/ListExport.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Csv.h"
#include "common/Prompt.h"
#include "common/WebAddress.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ListExport {

QString suggestedName(const QString& prefix, const QDateTime& now)
{
    return prefix + now.toString(u"yyyyMMddHHmmss"_s);
}

QList<QStringList> lines(const ReportListModel& list, const QList<int>& selectedRows)
{
    QList<QStringList> result;
    QStringList header;
    for (const ListColumn& column : list.columns())
        header << column.caption;
    result << header;
    const qsizetype columns = list.columns().size();
    for (int row : selectedRows) {
        QStringList values = list.row(row).cells.mid(0, columns);
        while (values.size() < columns)
            values << QString();
        result << values;
    }
    return result;
}

namespace {
const QString GbkFilter = u"CSV (GBK) (*.csv)"_s;
const QString Utf8Filter = u"CSV (UTF-8, Excel) (*.csv)"_s;
} // namespace

void save(AppContext& ctx, const SaveAs& saveAs, const ReportListModel& list, const QList<int>& selectedRows)
{
    if (saveCsv(ctx.prompt(), suggestedName(saveAs.prefix, ctx.clock().now()), lines(list, selectedRows)))
        ctx.prompt().info(saveAs.doneMessage);
}

QString csvFilters()
{
    return GbkFilter + u";;"_s + Utf8Filter;
}

Csv::FileEncoding encodingOfFilter(const QString& filter)
{
    return filter == Utf8Filter ? Csv::FileEncoding::Utf8WithBom : Csv::FileEncoding::Gbk;
}

bool saveCsv(Prompt& prompt, const QString& suggestedName, const QList<QStringList>& lines)
{
    const Prompt::SaveTarget target = prompt.saveFileName(QString(), csvFilters(), suggestedName, u"csv"_s);
    if (target.path.isEmpty())
        return false;
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Csv::encodeLines(lines, encodingOfFilter(target.filter))) < 0
        || !file.commit()) {
        prompt.error(u"文件保存失败:"_s + target.path + u"\r\n"_s + file.errorString());
        return false;
    }
    return true;
}

QString columnText(const ReportListModel& list, const QList<int>& selectedRows, int column)
{
    QStringList values;
    for (int row : selectedRows) {
        const QString value = list.row(row).cells.value(column);
        if (values.isEmpty() && value.isEmpty())
            continue;
        values << value;
    }
    return values.join(u"\r\n"_s);
}

QUrl itemPage(const QString& itemUrl, const QString& numIid)
{
    if (numIid.trimmed().isEmpty())
        return QUrl();
    return WebAddress::webPageUrl(itemUrl + u"?id="_s + numIid.trimmed());
}

QString itemPages(const ReportListModel& list, const QList<int>& selectedRows, int numIidColumn, const QString& itemUrl)
{
    QStringList pages;
    for (int row : selectedRows)
        pages << itemUrl + u"?id="_s + list.row(row).cells.value(numIidColumn);
    return pages.join(u"\r\n"_s);
}

QUrl pageToOpen(const ReportListModel& list, const QList<int>& selectedRows, int numIidColumn, const QString& itemUrl)
{
    if (selectedRows.isEmpty())
        return QUrl();
    return itemPage(itemUrl, list.row(selectedRows.first()).cells.value(numIidColumn));
}

} // namespace ListExport
