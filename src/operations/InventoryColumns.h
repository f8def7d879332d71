#pragma once

#include "common/ReportListModel.h"

// Columns of the warehouse list.
namespace InventoryColumns {
QList<ListColumn> inventoryList();
}

// The warehouse list's row layout: the cells of a ListRow, the caption first and then the sub-items in
// order; the row's key is the TB_Object_Inventory row's Uniqid.
namespace InventoryRow {
enum Cell {
    Title = 0, // caption
    OuterId,
    ListTime,
    DelistTime,
    Remaining,
    PlannedTime, // held only in the list
    Showcase,
    ValidThru,
    Quantity,
    Price,
    NumIid,
    SkuId,
    Status,
    Nick,
    CellCount
};
} // namespace InventoryRow
