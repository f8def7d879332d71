#pragma once

#include "Catalogue.h"

#include <QMap>

// For tests against the marketplace simulator: every stock of the items in its catalogue, by SKU code (by
// item code for an item without SKUs), so that a shop's items can be set beside their mirrors in another.
inline QMap<QString, int> stockByCode(const fakemarket::Catalogue& catalogue, const QList<qint64>& items)
{
    QMap<QString, int> stock;
    for (qint64 id : items) {
        const fakemarket::Item* item = catalogue.findItem(id);
        if (item->skus.isEmpty())
            stock.insert(item->outerId, item->num);
        for (const fakemarket::Sku& sku : item->skus)
            stock.insert(sku.outerId, sku.quantity);
    }
    return stock;
}
