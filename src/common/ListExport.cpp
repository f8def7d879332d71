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

void save(AppContext& ctx, const SaveAs& saveAs, const ReportListModel& list, const QList<int>& selectedRows)
{
    const QString path = ctx.prompt().saveFileName(QString(), u"csv 文件(*.csv)"_s,
                                                   suggestedName(saveAs.prefix, ctx.clock().now()), u"csv"_s);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Csv::encodeLines(lines(list, selectedRows))) < 0
        || !file.commit()) {
        ctx.prompt().error(u"文件保存失败:"_s + path + u"\r\n"_s + file.errorString());
        return;
    }
    ctx.prompt().info(saveAs.doneMessage);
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
