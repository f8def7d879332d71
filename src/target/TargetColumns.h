#pragma once

#include "common/ReportListModel.h"

// Columns of the target list: the account name first, then sub-items 0 to 14. The uploads read the
// narrow and hidden ones too (numeric item id, SKU id, SKU property values).
namespace TargetColumns {
enum Position {
    UserId = 0,
    Title,
    OuterId,
    Color,
    Sku,
    Num,
    SourceNum,
    Price,
    SourcePrice,
    OuterIdSku,
    NumIid,
    SkuId,
    Status,
    SkuProperties,
    OldCode,
    Spare,
};
QList<ListColumn> targetList();
} // namespace TargetColumns
