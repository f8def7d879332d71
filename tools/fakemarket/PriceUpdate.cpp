#include "PriceUpdate.h"

#include "XmlAnswer.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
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
    const QString numIid = request.params.value(u"num_iid"_s);
    if (numIid.isEmpty()) {
        refusal = XmlAnswer::missingParameter(u"num_iid"_s);
        return nullptr;
    }
    if (request.params.value(u"price"_s).isEmpty()) {
        refusal = XmlAnswer::missingParameter(u"price"_s);
        return nullptr;
    }
    Item* item = m_catalogue.findItem(numIid.toLongLong());
    if (!item || item->nick != session->nick) {
        refusal = XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.item-not-exist:invalid-numIid"_s,
                                   u"商品id对应的商品不存在"_s);
        return nullptr;
    }
    return item;
}

QByteArray PriceUpdate::itemPrice(const LoggedRequest& request)
{
    QByteArray refusal;
    Item* item = itemFor(request, refusal);
    if (!item)
        return refusal;
    item->price = request.params.value(u"price"_s);
    XmlAnswer answer(u"item_price_update_response"_s);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item->numIid));
    answer.element(u"modified"_s, now());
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
    for (Sku& sku : item->skus) {
        if (sku.properties != properties)
            continue;
        sku.price = request.params.value(u"price"_s);
        if (request.params.contains(u"item_price"_s))
            item->price = request.params.value(u"item_price"_s);
        XmlAnswer answer(u"item_sku_price_update_response"_s);
        answer.open(u"sku"_s);
        answer.element(u"sku_id"_s, QString::number(sku.skuId));
        answer.element(u"modified"_s, now());
        return answer.finish();
    }
    return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-properties"_s,
                            u"商品的SKU不存在: "_s + properties);
}

} // namespace fakemarket
