#include "SkusQuantityUpdate.h"

#include "OwnItem.h"
#include "XmlAnswer.h"

#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

const QString parameterName = u"skuid_quantities"_s;

std::optional<qint64> skuIdOf(const QString& text)
{
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

SkusQuantityUpdate::SkusQuantityUpdate(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

std::optional<QByteArray> SkusQuantityUpdate::parse(const QString& text, QList<Change>& changes)
{
    QStringList pairs = text.split(u';');
    // A separator after the last pair is tolerated, as the gateway's own splitting drops trailing empty parts;
    // an empty part between two pairs is not.
    while (!pairs.isEmpty() && pairs.constLast().isEmpty())
        pairs.removeLast();
    if (pairs.isEmpty())
        return XmlAnswer::invalidArgument(parameterName, text);
    if (pairs.size() > MaxSkus)
        return XmlAnswer::invalidArgument(parameterName,
                                          u"%1 SKUs, at most %2 in one call"_s.arg(pairs.size()).arg(MaxSkus));
    QSet<qint64> seen;
    for (const QString& pair : std::as_const(pairs)) {
        const QStringList parts = pair.split(u':');
        const std::optional<qint64> skuId = parts.size() == 2 ? skuIdOf(parts.at(0)) : std::nullopt;
        const std::optional<int> quantity = parts.size() == 2 ? OwnItem::integer(parts.at(1)) : std::nullopt;
        if (!skuId || !quantity)
            return XmlAnswer::invalidArgument(parameterName, pair);
        // A SKU named twice is a caller's mistake: refusing it shows it, where the last pair winning would hide it.
        if (seen.contains(*skuId))
            return XmlAnswer::invalidArgument(parameterName, u"SKU "_s + parts.at(0) + u" given twice"_s);
        seen.insert(*skuId);
        changes.append({*skuId, *quantity});
    }
    return std::nullopt;
}

QByteArray SkusQuantityUpdate::answer(const LoggedRequest& request)
{
    m_applied.clear();
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s, parameterName}))
        return *missing;
    const QString type = request.params.value(u"type"_s, u"1"_s);
    if (type != u"1"_s && type != u"2"_s)
        return XmlAnswer::invalidArgument(u"type"_s, type);
    const bool increment = type == u"2"_s;
    QList<Change> changes;
    if (const auto refused = parse(request.params.value(parameterName), changes))
        return *refused;

    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        return OwnItem::itemNotFound();
    if (item->skus.isEmpty())
        return OwnItem::refusedValue(u"Invalid parameter num_iid: the item has no SKUs"_s);

    // Every new quantity is worked out before any is stored, so that a refusal leaves the item untouched.
    QList<qsizetype> changed; // indexes into item->skus, in the order of the call
    QList<qint64> next;
    for (const Sku& sku : std::as_const(item->skus))
        next.append(sku.quantity);
    for (const Change& change : std::as_const(changes)) {
        const auto sku = std::find_if(item->skus.cbegin(), item->skus.cend(),
                                      [&](const Sku& candidate) { return candidate.skuId == change.skuId; });
        if (sku == item->skus.cend())
            return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-skuId"_s,
                                    u"商品的SKU不存在: "_s + QString::number(change.skuId));
        const qsizetype index = sku - item->skus.cbegin();
        qint64 updated = change.quantity;
        if (increment)
            updated = std::max<qint64>(0, next.at(index) + change.quantity);
        if (updated < 0)
            return OwnItem::stockBelowZero(parameterName);
        if (updated > std::numeric_limits<int>::max())
            return OwnItem::refusedValue(u"Invalid parameter skuid_quantities: the stock would be too large"_s);
        next[index] = updated;
        changed.append(index);
    }
    qint64 total = 0;
    for (const qint64 quantity : std::as_const(next))
        total += quantity;
    if (total > std::numeric_limits<int>::max())
        return OwnItem::refusedValue(u"Invalid parameter skuid_quantities: the item's stock would be too large"_s);

    for (qsizetype i = 0; i < item->skus.size(); ++i)
        item->skus[i].quantity = int(next.at(i));
    item->num = int(total);
    for (const qsizetype index : std::as_const(changed))
        m_applied.append(item->skus.at(index).skuId);

    const QString modified = XmlAnswer::changeTime();
    item->modified = modified;
    XmlAnswer answer(u"skus_quantity_update_response"_s);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item->numIid));
    answer.element(u"num"_s, QString::number(item->num));
    answer.element(u"modified"_s, modified);
    answer.open(u"skus"_s, true);
    for (const qsizetype index : std::as_const(changed)) {
        const Sku& sku = item->skus.at(index);
        answer.open(u"sku"_s);
        answer.element(u"modified"_s, modified);
        answer.element(u"quantity"_s, QString::number(sku.quantity));
        answer.element(u"sku_id"_s, QString::number(sku.skuId));
        answer.close();
    }
    return answer.finish();
}

} // namespace fakemarket
