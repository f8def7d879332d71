#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Up to 20 item ids joined by ",": one items.list.get request of a download.
struct IdBatch
{
    static constexpr int IdsPerRequest = 20;

    QString numIids;

    bool operator==(const IdBatch& other) const { return numIids == other.numIids; }

    // The batches of these ids, in their order; the last one holds the rest.
    static QList<IdBatch> of(const QStringList& numIids)
    {
        QList<IdBatch> list;
        for (qsizetype i = 0; i < numIids.size(); i += IdsPerRequest)
            list.append({numIids.mid(i, IdsPerRequest).join(u',')});
        return list;
    }
};
