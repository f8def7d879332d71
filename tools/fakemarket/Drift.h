#pragma once

#include "Catalogue.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace fakemarket {

// Other sellers' stock moving on its own: every interval a few random stocks (an item's SKU quantities, or
// the num of an item without SKUs) of the drifting shops go up or down by a small amount, never below zero.
// The changes follow from the seed alone, so a run can be repeated.
class Drift : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxChangesPerRound = 3;
    static constexpr int MaxStep = 3;

    // ownShops names the shops that keep still when no shop is named.
    Drift(Catalogue& catalogue, std::function<QSet<QString>()> ownShops, QObject* parent = nullptr);

    // shopNick empty: every shop but the own shops, as they are at each round.
    void start(int intervalMs, quint32 seed, const QString& shopNick);
    void stop();

signals:
    void drifted(); // after each round

private:
    struct Stock
    {
        Item* item;
        int* quantity;
    };

    void round();
    QList<Stock> stocks();

    Catalogue& m_catalogue;
    std::function<QSet<QString>()> m_ownShops;
    QTimer m_timer;
    QRandomGenerator m_random;
    QString m_shopNick;
};

} // namespace fakemarket
