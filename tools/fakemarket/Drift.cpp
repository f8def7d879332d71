#include "Drift.h"

#include <algorithm>

namespace fakemarket {

Drift::Drift(Catalogue& catalogue, std::function<QSet<QString>()> ownShops, Kind kind, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_ownShops(std::move(ownShops))
    , m_kind(kind)
{
    connect(&m_timer, &QTimer::timeout, this, &Drift::round);
}

void Drift::start(int intervalMs, quint32 seed, const QString& shopNick)
{
    m_random.seed(seed);
    m_shopNick = shopNick;
    m_timer.start(std::max(intervalMs, 1));
}

void Drift::stop()
{
    m_timer.stop();
}

QList<Drift::Stock> Drift::stocks()
{
    const bool sales = m_kind == Kind::Sales;
    const QSet<QString> ownShops = m_shopNick.isEmpty() ? m_ownShops() : QSet<QString>();
    QList<Stock> stocks;
    for (Shop& shop : m_catalogue.shops()) {
        if (m_shopNick.isEmpty() ? ownShops.contains(shop.nick) != sales : shop.nick != m_shopNick)
            continue;
        // Nothing sells out of an empty stock.
        const auto add = [&](Item& item, qint64 skuId, int& quantity) {
            if (!sales || quantity > 0)
                stocks.append({&item, skuId, &quantity});
        };
        for (Item& item : shop.items) {
            if (item.skus.isEmpty())
                add(item, 0, item.num);
            for (Sku& sku : item.skus)
                add(item, sku.skuId, sku.quantity);
        }
    }
    return stocks;
}

void Drift::round()
{
    const QList<Stock> candidates = stocks();
    if (!candidates.isEmpty()) {
        const int changes = int(m_random.bounded(1, MaxChangesPerRound + 1));
        for (int i = 0; i < changes; ++i) {
            const Stock& stock = candidates.at(qsizetype(m_random.bounded(int(candidates.size()))));
            const int step = int(m_random.bounded(1, MaxStep + 1));
            const int change = m_kind == Kind::Sales || m_random.bounded(2) == 0 ? -step : step;
            const int before = *stock.quantity;
            *stock.quantity = std::max(0, before + change);
            if (!stock.item->skus.isEmpty())
                stock.item->num = stock.item->skuQuantityTotal();
            if (*stock.quantity != before)
                emit stockChanged({stock.item->nick, stock.item->numIid, stock.skuId, before, *stock.quantity,
                                   m_kind == Kind::Sales ? QStringLiteral("sale") : QStringLiteral("drift")});
        }
    }
    emit drifted();
}

} // namespace fakemarket
