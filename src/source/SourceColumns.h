#pragma once

#include "common/ReportListModel.h"

// Columns of the source-side lists of the main window.
namespace SourceColumns {
// The downloaded source SKU rows.
QList<ListColumn> sourceList();
// The custom price list and the custom stock list.
QList<ListColumn> priceList();
QList<ListColumn> stockList();
} // namespace SourceColumns
