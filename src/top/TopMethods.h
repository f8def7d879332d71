#pragma once

#include "top/TopRequest.h"

// One routine per TOP method the program calls, named after the method, building its own entries.
namespace TopMethods {

// Item lists by id: up to 20 numeric ids joined by ",". Without a session for source items, with one
// (when held) for the target download by list.
TopCall taobao_items_list_get(const QString& numIids, SessionUse session);
// The target download by the target item list: with the session when one is held.
TopCall taobao_items_list_get3(const QString& numIids);
TopCall taobao_items_custom_get(const QString& outerId);
TopCall taobao_items_onsale_get(int pageNo);
// q is sent only when not empty.
TopCall taobao_items_inventory_get(const QString& q, int pageNo, int pageSize);
// type 1 replaces the quantity, 2 adds to it; sku_id only for a SKU row.
TopCall taobao_item_quantity_update(const QString& numIid, const QString& quantity, int type, const QString& skuId);
// Several SKUs of one item in one call: skuid_quantities "sku_id:quantity;sku_id:quantity"; type as above (in
// type 2 a decrease beyond a SKU's stock leaves it at 0 rather than being refused).
TopCall taobao_skus_quantity_update(const QString& numIid, const QList<std::pair<QString, QString>>& skuQuantities,
                                    int type);
TopCall taobao_item_price_update(const QString& numIid, const QString& price);
// item_price only when given.
TopCall taobao_item_sku_price_update(const QString& numIid, const QString& properties, const QString& price,
                                     const QString& itemPrice = QString());
TopCall taobao_item_update_delisting(const QString& numIid);
TopCall taobao_item_update_listing(const QString& numIid, const QString& num);
TopCall taobao_item_update(const QString& numIid, const QString& listTime);

} // namespace TopMethods
