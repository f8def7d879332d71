#pragma once

#include "common/ReportListModel.h"
#include "store/ListQuery.h"

#include <QSqlQuery>

// Every downloaded target row of the current account, matched with a source row or not: the list of
// "目标店铺(我的店铺)已下载数据".
namespace DownloadedTargetRows {

inline constexpr int FirstRows = 200;
// The model column of the item id (the caption is column 0).
inline constexpr int NumIidColumn = 8;

QList<ListColumn> columns();
// The account's rows (a name holding commas stands for several accounts) whose title, codes, colour, size,
// item id, SKU id or article number contain the keyword, ordered by code, colour and size. firstRowsOnly
// reads the first 200; the count is always of all of them.
ListQuery query(const QString& account, const QString& keyword, bool firstRowsOnly);
ListRow rowFrom(const QSqlQuery& record);

} // namespace DownloadedTargetRows
