#pragma once

#include "Catalogue.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace fakemarket {

// Stock moving on its own: every interval a few random stocks (an item's SKU quantities, or the num of an
// item without SKUs) of the moving shops change by a small amount, never below zero. Other sellers' stock
// drifts - up or down, every shop but the own shops unless one is named; the own shop sells - its stock only
// goes down, the own shops unless one is named. The changes follow from the seed alone, so a run can be
// repeated.
class Drift : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Drift, Sales };

    static constexpr int MaxChangesPerRound = 3;
    static constexpr int MaxStep = 3;

    // ownShops names the shops the web login has issued sessions for, as they are at each round.
    Drift(Catalogue& catalogue, std::function<QSet<QString>()> ownShops, Kind kind = Kind::Drift,
          QObject* parent = nullptr);

    // shopNick empty: every shop but the own shops (Drift), or the own shops (Sales).
    void start(int intervalMs, quint32 seed, const QString& shopNick);
    void stop();

signals:
    void drifted(); // after each round
    // Each stock the round moved, as it moves; a drift that a floor of zero stops changes nothing and says nothing.
    void stockChanged(const fakemarket::StockChange& change);

private:
    struct Stock
    {
        Item* item;
        qint64 skuId; // 0: the item's num
        int* quantity;
    };

    void round();
    QList<Stock> stocks();

    Catalogue& m_catalogue;
    std::function<QSet<QString>()> m_ownShops;
    Kind m_kind;
    QTimer m_timer;
    QRandomGenerator m_random;
    QString m_shopNick;
};

} // namespace fakemarket
