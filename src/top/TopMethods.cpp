#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

namespace TopMethods {
namespace {
const QString ItemListFields
    = u"nick,props_name,approve_status,title,num,price,property_alias,outer_id,num_iid,sku.sku_id,"
      u"sku.properties_name,sku.properties,sku.quantity,sku.price,sku.outer_id,is_fenxiao"_s;
const QString CustomFields
    = u"props_name,approve_status,title,num,price,property_alias,outer_id,num_iid,sku.sku_id,sku.properties_name,"
      u"sku.properties,sku.quantity,sku.price,sku.outer_id"_s;
const QString OnSaleFields = u"nick,approve_status,title,outer_id,num_iid"_s;
const QString InventoryFields
    = u"seller_cids,nick,approve_status,title,num,price,outer_id,num_iid,list_time,delist_time,valid_thru,"
      u"has_showcase"_s;
} // namespace

TopCall taobao_items_list_get(const QString& numIids, SessionUse session)
{
    return {u"taobao.items.list.get"_s, session, {{u"fields"_s, ItemListFields}, {u"num_iids"_s, numIids}}};
}

TopCall taobao_items_list_get3(const QString& numIids)
{
    return taobao_items_list_get(numIids, SessionUse::WhenNotEmpty);
}

TopCall taobao_items_custom_get(const QString& outerId)
{
    return {u"taobao.items.custom.get"_s, SessionUse::Always, {{u"fields"_s, CustomFields}, {u"outer_id"_s, outerId}}};
}

TopCall taobao_items_onsale_get(int pageNo)
{
    return {u"taobao.items.onsale.get"_s,
            SessionUse::WhenNotEmpty,
            {{u"fields"_s, OnSaleFields}, {u"page_no"_s, QString::number(pageNo)}, {u"page_size"_s, u"200"_s}}};
}

TopCall taobao_items_inventory_get(const QString& q, int pageNo, int pageSize)
{
    TopCall call{u"taobao.items.inventory.get"_s,
                 SessionUse::WhenNotEmpty,
                 {{u"fields"_s, InventoryFields},
                  {u"page_no"_s, QString::number(pageNo)},
                  {u"page_size"_s, QString::number(pageSize)}}};
    if (!q.isEmpty())
        call.entries.append({u"q"_s, q});
    return call;
}

TopCall taobao_item_quantity_update(const QString& numIid, const QString& quantity, int type, const QString& skuId)
{
    TopCall call{u"taobao.item.quantity.update"_s,
                 SessionUse::Always,
                 {{u"num_iid"_s, numIid}, {u"quantity"_s, quantity}, {u"type"_s, QString::number(type)}}};
    if (!skuId.isEmpty())
        call.entries.append({u"sku_id"_s, skuId});
    return call;
}

TopCall taobao_skus_quantity_update(const QString& numIid, const QList<std::pair<QString, QString>>& skuQuantities,
                                    int type)
{
    QStringList pairs;
    for (const auto& [skuId, quantity] : skuQuantities)
        pairs << skuId + u':' + quantity;
    return {u"taobao.skus.quantity.update"_s,
            SessionUse::Always,
            {{u"num_iid"_s, numIid}, {u"skuid_quantities"_s, pairs.join(u';')}, {u"type"_s, QString::number(type)}}};
}

TopCall taobao_item_price_update(const QString& numIid, const QString& price)
{
    return {u"taobao.item.price.update"_s, SessionUse::Always, {{u"num_iid"_s, numIid}, {u"price"_s, price}}};
}

TopCall taobao_item_sku_price_update(const QString& numIid, const QString& properties, const QString& price,
                                     const QString& itemPrice)
{
    TopCall call{u"taobao.item.sku.price.update"_s,
                 SessionUse::Always,
                 {{u"num_iid"_s, numIid}, {u"properties"_s, properties}, {u"price"_s, price}}};
    if (!itemPrice.isEmpty())
        call.entries.append({u"item_price"_s, itemPrice});
    return call;
}

TopCall taobao_item_update_delisting(const QString& numIid)
{
    return {u"taobao.item.update.delisting"_s, SessionUse::Always, {{u"num_iid"_s, numIid}}};
}

TopCall taobao_item_update_listing(const QString& numIid, const QString& num)
{
    return {u"taobao.item.update.listing"_s, SessionUse::Always, {{u"num_iid"_s, numIid}, {u"num"_s, num}}};
}

TopCall taobao_item_update(const QString& numIid, const QString& listTime)
{
    return {u"taobao.item.update"_s, SessionUse::Always, {{u"num_iid"_s, numIid}, {u"list_time"_s, listTime}}};
}

} // namespace TopMethods
