#include "operations/QuantityReconciliation.h"

#include "operations/ShopQuantity.h"
#include "operations/ShopReadings.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

namespace {
const QStringList QuantityKinds{SendJournal::Stock, SendJournal::StockUndo};
} // namespace

QuantityReconciliation::QuantityReconciliation(QSqlDatabase db)
    : m_db(std::move(db))
{
}

void QuantityReconciliation::load(const QString& account)
{
    m_pending = SendJournal(m_db).pending(account, QuantityKinds);
    QStringList items;
    for (const SendJournal::Entry& entry : std::as_const(m_pending)) {
        if (!items.contains(entry.numIid))
            items << entry.numIid;
    }
    m_batches = IdBatch::of(items);
}

void QuantityReconciliation::clear()
{
    m_pending.clear();
    m_batches.clear();
}

TopCall QuantityReconciliation::headCall() const
{
    return ShopReadings::callFor(headItems());
}

QStringList QuantityReconciliation::headItems() const
{
    return m_batches.isEmpty() ? QStringList() : m_batches.first().numIids.split(u',');
}

QuantityReconciliation::Outcome QuantityReconciliation::decide(const SendJournal::Entry& entry,
                                                               std::optional<qint64> shop, const QString& modified)
{
    if (!shop)
        return Outcome::Unknown;
    if (QString::number(*shop) == entry.intended)
        return Outcome::Applied;
    // Sales change a quantity, not the item's last change; our request would have. An item unchanged since the
    // reading before the request never got it, whatever was sold meanwhile.
    if (!entry.shopModified.isEmpty() && modified == entry.shopModified)
        return Outcome::Lost;
    // Without that to go by, the value before may also be an applied increment that sales took back again: only
    // a full update, which sets the same quantity when sent again, is taken as lost by it.
    if (!isIncrement(entry) && QString::number(*shop) == entry.before)
        return Outcome::Lost;
    return Outcome::Unknown;
}

QuantityReconciliation::Settled QuantityReconciliation::settleHead(const QString& answer, const QString& when)
{
    const QStringList items = headItems();
    const ShopQuantity::Listed listed = ShopQuantity::all(answer);
    Settled settled;
    const SendJournal journal(m_db);
    StoreTransaction::run(m_db, [&] {
        for (const SendJournal::Entry& entry : std::as_const(m_pending)) {
            if (!items.contains(entry.numIid))
                continue;
            const QString key = ShopQuantity::key(entry.numIid, entry.skuId);
            const std::optional<qint64> shop
                = listed.quantities.contains(key) ? std::optional<qint64>(listed.quantities.value(key)) : std::nullopt;
            const QString shopText = shop ? QString::number(*shop) : QString();
            switch (decide(entry, shop, listed.modified.value(entry.numIid))) {
            case Outcome::Applied:
                storeApplied(m_db, entry);
                journal.settle(entry.id, SendJournal::State::Applied, u"核对: 店铺当前数量 "_s + shopText, when);
                settled.applied << entry;
                break;
            case Outcome::Lost:
                journal.settle(entry.id, SendJournal::State::Lost, u"核对: 店铺当前数量 "_s + shopText, when);
                settled.lost << entry;
                break;
            case Outcome::Unknown: {
                QString seen = shop ? shopText : u"无法读取"_s;
                // Sales leave the item's last change as it was: a change since says something reached it,
                // most likely this request - worth telling whoever resolves the doubt.
                const QString modified = listed.modified.value(entry.numIid);
                if (shop && !entry.shopModified.isEmpty() && !modified.isEmpty() && modified != entry.shopModified)
                    seen += u"(宝贝在上传后有过修改,上传很可能已生效)"_s;
                journal.settle(
                    entry.id, SendJournal::State::Unknown,
                    u"核对: 上传前 "_s + entry.before + u", 应为 "_s + entry.intended + u", 店铺当前 "_s + seen, when);
                settled.unknown << Unknown{entry, seen};
                break;
            }
            }
        }
    });
    m_pending.removeIf([&](const SendJournal::Entry& entry) { return items.contains(entry.numIid); });
    m_batches.removeFirst();
    return settled;
}

void QuantityReconciliation::storeApplied(const QSqlDatabase& db, const SendJournal::Entry& entry)
{
    // By item and SKU: the row may have been downloaded anew since the request left.
    const QString where = u" WHERE UserID = ? AND num_iid = ? AND sku_id = ?"_s;
    const QVariantList values{entry.intended.toLongLong(), entry.account, entry.numIid, entry.skuId};
    if (isIncrement(entry))
        SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?, bCheck = 0"_s + where, values);
    else
        SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?"_s + where, values);
}

bool QuantityReconciliation::isIncrement(const SendJournal::Entry& entry)
{
    return SendJournal::isIncrement(entry);
}

QString QuantityReconciliation::describe(const Unknown& unknown)
{
    const SendJournal::Entry& e = unknown.entry;
    return u"宝贝 \""_s + e.title + u"\"("_s + e.numIid + u") SKU "_s + (e.skuId.isEmpty() ? u"无"_s : e.skuId)
        + u": 上传前 "_s + e.before + u", 应为 "_s + e.intended + u", 店铺当前 "_s + unknown.shop;
}
