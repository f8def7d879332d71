#pragma once

#include "top/TopRequest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class Params;
class Timing;

// What the shop holds, read right before it is changed: the quantities of the items a job is about to send and
// when the seller last changed each item, read with taobao.items.list.get (20 items a request). A quantity
// update is journaled against this reading, never against the store's figure from the last download, so that
// reading the shop again after a lost answer tells an applied increment from one that never arrived, whatever
// was sold meanwhile (QuantityReconciliation). A reading older than a minute is read again.
class ShopReadings
{
public:
    static constexpr int FreshSeconds = 60;
    // The shop's change times count whole seconds: a change of ours this long after the last one never shares
    // its second (program time, which the timing layer scales).
    static constexpr int SameSecondMs = 1100;

    ShopReadings(const Clock& clock, const Timing& timing);

    void clear();
    // The item was read within the last minute.
    bool isFresh(const QString& numIid) const;
    // The reading of these items.
    static TopCall callFor(const QStringList& numIids);
    // The answer to callFor(numIids) (or any items.list.get answer that reads the same fields): an item it
    // does not list is read as gone from the shop. Throws FlattenXml::XmlError.
    void take(const QString& answer, const QStringList& numIids);
    // The quantity of a SKU (of the item itself when skuId is empty); nothing when the shop does not have it.
    std::optional<qint64> quantity(const QString& numIid, const QString& skuId) const;
    // The item's last change as the shop gives it, for a request about to leave. Empty when it cannot tell our
    // next change apart: a change of ours less than SameSecondMs ago may share the second with the next one.
    QString modifiedBeforeSending(const QString& numIid) const;
    // The item's last change as the shop gave it, as read or answered.
    QString modified(const QString& numIid) const { return m_modified.value(numIid); }
    // How long (program milliseconds) a change of the item has to wait so that modifiedBeforeSending() tells it
    // apart; 0 when it need not.
    int waitBeforeChanging(const QString& numIid) const;
    // The shop's answer to a change of ours: what the SKU holds now, and the item's new last change.
    void changed(const QString& numIid, const QString& skuId, qint64 quantity, const QString& modified);

    // Whether the shop has been seen to stamp an item's last change on a quantity update of ours (setting 306):
    // only then does an unchanged stamp say that a request never arrived.
    static bool stampsChanges(const Params& params);
    // After a quantity update's answer: a stamp that moved on from the reading before shows that it does.
    static void noteStamp(const Params& params, const QString& before, const QString& after);

private:
    const Clock& m_clock;
    const Timing& m_timing;
    QHash<QString, QDateTime> m_readAt; // by item
    QHash<QString, qint64> m_quantities; // by ShopQuantity::key
    QHash<QString, QString> m_modified; // by item
    QHash<QString, QElapsedTimer> m_changedAt; // by item: time since our last change
};
