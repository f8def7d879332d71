#pragma once

// The target list's row layout, which the shop operations read: the cells of a ListRow, the caption
// first (the account) and then the sub-items in order; the row's key is the TB_Object row's Uniqid.
namespace TargetRow {
enum Cell {
    Account = 0, // caption: UserID
    Title,
    OuterId,
    Color,
    Sku,
    Quantity, // the target's num
    SourceQuantity, // after the quantity formula: what the stock upload sends
    Price, // the target's price
    SourcePrice, // after the price formula: what the price update sends
    OuterIdSku,
    NumIid,
    SkuId,
    Status, // "销售中" / "已下架"
    SkuProperties,
    Oldcode,
    Empty,
    CellCount
};
} // namespace TargetRow
