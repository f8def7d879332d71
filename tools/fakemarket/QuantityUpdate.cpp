#include "QuantityUpdate.h"

#include "OwnItem.h"
#include "XmlAnswer.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace fakemarket {

QuantityUpdate::QuantityUpdate(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray QuantityUpdate::answer(const LoggedRequest& request)
{
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s, u"quantity"_s}))
        return *missing;
    const QString quantityText = request.params.value(u"quantity"_s);
    const std::optional<int> quantity = OwnItem::integer(quantityText);
    if (!quantity)
        return XmlAnswer::invalidArgument(u"quantity"_s, quantityText);
    const QString type = request.params.value(u"type"_s, u"1"_s);
    if (type != u"1"_s && type != u"2"_s)
        return XmlAnswer::invalidArgument(u"type"_s, type);
    const bool increment = type == u"2"_s;

    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        return OwnItem::itemNotFound();
    int* stock = &item->num;
    const QString skuIdText = request.params.value(u"sku_id"_s);
    if (!skuIdText.isEmpty()) {
        stock = nullptr;
        const qint64 skuId = skuIdText.toLongLong();
        for (Sku& sku : item->skus) {
            if (sku.skuId == skuId)
                stock = &sku.quantity;
        }
        if (!stock)
            return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-skuId"_s,
                                    u"商品的SKU不存在: "_s + skuIdText);
    }

    const qint64 updated = (increment ? qint64(*stock) : 0) + *quantity;
    if (updated < 0)
        return OwnItem::stockBelowZero(u"quantity"_s);
    if (updated > std::numeric_limits<int>::max())
        return OwnItem::refusedValue(u"Invalid parameter quantity: the stock would be too large"_s);
    *stock = int(updated);
    if (stock != &item->num)
        item->num = item->skuQuantityTotal();
    item->modified = XmlAnswer::changeTime();

    XmlAnswer answer(u"item_quantity_update_response"_s);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item->numIid));
    answer.element(u"num"_s, QString::number(item->num));
    answer.element(u"modified"_s, item->modified);
    return answer.finish();
}

} // namespace fakemarket
