#pragma once

#include "common/ReportListModel.h"
#include "store/ListQuery.h"

class Prompt;

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The downloaded source rows as the source list shows them: the query for a filter and keyword, the row
// texts, and the list's store commands.
namespace SourceList {

enum Filter { All = 0, WithCode = 1, WithoutCode = 2, NotInTarget = 3 };

using Query = ListQuery;

// The rows passing the filter and keyword, ordered by outer_id, color, sku. "NotInTarget" keeps the rows
// whose association key (for the given association index) no target row of any account has.
Query buildQuery(Filter filter, int associationIndex, const QString& keyword);

// Cells of a list row that commands read.
enum Cell { TitleCell = 0, CodeCell = 1, NumIidCell = 7 };
// One list row from a record of the query: the column texts, the row key, the check mark and the
// distribution image.
ListRow rowFrom(const QSqlQuery& record);

// "销售中" for an item on sale, "已下架" otherwise.
QString statusText(const QString& approveStatus);

void clearAll(const QSqlDatabase& db);

// "清空源店铺所有已下载的数据": asks, deletes every source row and reports; true when they are gone.
bool clearAllAsked(Prompt& prompt, const QSqlDatabase& db);

} // namespace SourceList
