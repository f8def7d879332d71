#include "PriceUpdate.h"

#include "OwnItem.h"
#include "XmlAnswer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

double priceValue(const QString& price)
{
    return price.toDouble();
}

bool cheaper(const Sku& a, const Sku& b)
{
    return priceValue(a.price) < priceValue(b.price);
}

} // namespace

PriceUpdate::PriceUpdate(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

Item* PriceUpdate::itemFor(const LoggedRequest& request, QByteArray& refusal)
{
    const Session* session = m_catalogue.findSession(request.params.value(u"session"_s));
    if (!session || !session->shortAuthorization) {
        refusal = XmlAnswer::error(u"12"_s, u"Insufficient session permissions"_s, u"isv.session-permission-denied"_s,
                                   u"Insufficient session permissions: changing prices needs a short authorization"_s);
        return nullptr;
    }
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s, u"price"_s})) {
        refusal = *missing;
        return nullptr;
    }
    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        refusal = OwnItem::itemNotFound();
    return item;
}

QByteArray PriceUpdate::itemPrice(const LoggedRequest& request)
{
    QByteArray refusal;
    Item* item = itemFor(request, refusal);
    if (!item)
        return refusal;
    item->price = request.params.value(u"price"_s);
    item->modified = XmlAnswer::changeTime();
    XmlAnswer answer(u"item_price_update_response"_s);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item->numIid));
    answer.element(u"modified"_s, item->modified);
    return answer.finish();
}

QByteArray PriceUpdate::skuPrice(const LoggedRequest& request)
{
    QByteArray refusal;
    Item* item = itemFor(request, refusal);
    if (!item)
        return refusal;
    const QString properties = request.params.value(u"properties"_s);
    if (properties.isEmpty())
        return XmlAnswer::missingParameter(u"properties"_s);
    const auto found = std::find_if(item->skus.cbegin(), item->skus.cend(),
                                    [&](const Sku& sku) { return sku.properties == properties; });
    if (found == item->skus.cend())
        return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-properties"_s,
                                u"商品的SKU不存在: "_s + properties);

    // The item's price is checked against the SKU prices as they will be, before anything changes.
    QList<Sku> skus = item->skus;
    Sku& sku = skus[found - item->skus.cbegin()];
    sku.price = request.params.value(u"price"_s);
    const auto [lowest, highest] = std::minmax_element(skus.cbegin(), skus.cend(), cheaper);
    QString itemPrice = lowest->price;
    if (request.params.contains(u"item_price"_s)) {
        itemPrice = request.params.value(u"item_price"_s);
        bool isNumber = false;
        const double value = itemPrice.toDouble(&isNumber);
        if (!isNumber || value < priceValue(lowest->price) || value > priceValue(highest->price))
            return OwnItem::refusedValue(
                u"Invalid parameter item_price: %1 is not within the SKU prices %2 to %3"_s.arg(
                    itemPrice, lowest->price, highest->price));
    }
    const qint64 skuId = sku.skuId;
    item->skus = skus;
    item->price = itemPrice;
    item->modified = XmlAnswer::changeTime();

    XmlAnswer answer(u"item_sku_price_update_response"_s);
    answer.open(u"sku"_s);
    answer.element(u"sku_id"_s, QString::number(skuId));
    answer.element(u"modified"_s, XmlAnswer::now());
    return answer.finish();
}

} // namespace fakemarket
