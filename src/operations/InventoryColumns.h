#pragma once

#include "common/ReportListModel.h"

// Columns of the warehouse list.
namespace InventoryColumns {
QList<ListColumn> inventoryList();
}
