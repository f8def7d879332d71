#pragma once

#include "app/ReportListModel.h"

// Columns of the warehouse list.
namespace InventoryColumns {
QList<ListColumn> inventoryList();
}
