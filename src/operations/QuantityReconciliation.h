#pragma once

#include "source/IdBatch.h"
#include "store/SendJournal.h"
#include "top/TopRequest.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// Quantity updates whose answer never came (lost on the way, cancelled, given up, the program ended, an error
// answer that may follow a change) stay "sent" in the send journal. Before an upload sends anything for an
// account, those entries are settled by reading the shop (items.list.get, 20 items a request) and comparing
// with what the shop held right before the request left: the quantity the request meant to leave → applied,
// and the store takes it as on success; the item unchanged since that reading (its last change as the shop
// stamps it; sales leave it) → lost, and the row goes out as usual; anything else → unknown, and an increment
// holds its row until the user resolves it or the row is downloaded anew. The same reading settles a request of
// the running upload that failed on the way, before the countdown sends its row again.
class QuantityReconciliation
{
public:
    // An entry the shop showed neither value for, with what it showed ("无法读取" when it did not list it).
    struct Unknown
    {
        SendJournal::Entry entry;
        QString shop;
    };
    struct Settled
    {
        QList<SendJournal::Entry> applied;
        QList<SendJournal::Entry> lost;
        QList<Unknown> unknown;
    };

    explicit QuantityReconciliation(QSqlDatabase db);

    // The account's quantity updates still sent; the shop is read for them from now on. Throws
    // SqlUtil::SqlError.
    void load(const QString& account);
    void clear();
    bool isDone() const { return m_batches.isEmpty(); }
    int readsLeft() const { return static_cast<int>(m_batches.size()); }
    // The reading of the first items left.
    TopCall headCall() const;
    QStringList headItems() const;

    enum class Outcome { Applied, Lost, Unknown };
    // What a reading tells of an entry: shop, the quantity the shop lists (nothing: not listed); modified, the
    // item's last change.
    static Outcome decide(const SendJournal::Entry& entry, std::optional<qint64> shop, const QString& modified);
    // Settles the entries of the first items left by the answer, in one store transaction with the store
    // rows of the applied ones (TB_Object takes the quantity; an increment's row also leaves the upload),
    // and moves on to the next items. Throws FlattenXml::XmlError and SqlUtil::SqlError.
    Settled settleHead(const QString& answer, const QString& when);

    // The quantity update an entry stands for was applied: TB_Object as after its answer.
    static void storeApplied(const QSqlDatabase& db, const SendJournal::Entry& entry);
    static bool isIncrement(const SendJournal::Entry& entry);
    // "宝贝 标题(num_iid) SKU sku_id: 上传前 B, 应为 I, 店铺当前 S"
    static QString describe(const Unknown& unknown);

private:
    QSqlDatabase m_db;
    QList<SendJournal::Entry> m_pending;
    QList<IdBatch> m_batches;
};
