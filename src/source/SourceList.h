#pragma once

#include "app/ReportListModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The downloaded source rows as the source list shows them: the query for a filter and keyword, the row
// texts, and the list's store commands.
namespace SourceList {

enum Filter { All = 0, WithCode = 1, WithoutCode = 2, NotInTarget = 3 };

struct Query
{
    QString countSql;
    QString sql;
    QVariantList values;
};

// The rows passing the filter and keyword, ordered by outer_id, color, sku. "NotInTarget" keeps the rows
// whose association key (for the given association index) no target row of any account has.
Query buildQuery(Filter filter, int associationIndex, const QString& keyword);

// One list row from a record of the query: the column texts, the row key, the check mark and the
// distribution image.
ListRow rowFrom(const QSqlQuery& record);

// "销售中" for an item on sale, "已下架" otherwise.
QString statusText(const QString& approveStatus);

// Deletes the rows with these keys in one statement; throws SqlUtil::SqlError.
void deleteRows(const QSqlDatabase& db, const QList<qint64>& keys);
void clearAll(const QSqlDatabase& db);

} // namespace SourceList
