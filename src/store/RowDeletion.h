#pragma once

#include "common/ReportListModel.h"

#include <QList>
#include <QSqlDatabase>

class Prompt;

// "删除选中项" of the lists of store rows: the rows go by their Uniqid, all in one statement.
namespace RowDeletion {

enum class Table {
    Source, // TB_Source
    Target, // TB_Object
    Price, // TB_Source_Price
    Stock, // TB_Source_Stock
    Inventory, // TB_Object_Inventory
};

// Deletes the rows of these keys. Throws SqlUtil::SqlError.
void deleteRows(const QSqlDatabase& db, Table table, const QList<qint64>& keys);

// The two cells, joined by ".", that name a single row in the question; second -1: the first alone.
struct Cells
{
    int first;
    int second = -1;
};

enum class Outcome { NothingSelected, Kept, Deleted };
// Asks about the selected rows of the list (row numbers in list order, taken before the question), by name
// for one row and by count for more, then deletes the rows of their keys from the store and from the list as
// it is after the question; a store failure is shown and keeps them.
Outcome deleteAsked(Prompt& prompt, const QSqlDatabase& db, Table table, Cells cells, ReportListModel& list,
                    const QList<int>& selected);

} // namespace RowDeletion
