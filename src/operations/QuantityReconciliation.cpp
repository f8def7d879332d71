#include "operations/QuantityReconciliation.h"

#include "operations/ShopQuantity.h"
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
    return TopMethods::taobao_items_list_get(m_batches.first().numIids, SessionUse::Always);
}

QuantityReconciliation::Settled QuantityReconciliation::settleHead(const QString& answer, const QString& when)
{
    const QStringList items = m_batches.first().numIids.split(u',');
    Settled settled;
    const SendJournal journal(m_db);
    StoreTransaction::run(m_db, [&] {
        for (const SendJournal::Entry& entry : std::as_const(m_pending)) {
            if (!items.contains(entry.numIid))
                continue;
            const std::optional<qint64> shop = ShopQuantity::of(answer, entry.numIid, entry.skuId);
            const QString shopText = shop ? QString::number(*shop) : QString();
            if (shop && shopText == entry.intended) {
                storeApplied(m_db, entry);
                journal.settle(entry.id, SendJournal::State::Applied, u"核对: 店铺当前数量 "_s + shopText, when);
                settled.applied << entry;
            } else if (shop && shopText == entry.before) {
                journal.settle(entry.id, SendJournal::State::Lost, u"核对: 店铺当前数量 "_s + shopText, when);
                settled.lost << entry;
            } else {
                const QString seen = shop ? shopText : u"无法读取"_s;
                journal.settle(entry.id, SendJournal::State::Unknown,
                               u"核对: 上传前 "_s + entry.before + u", 应为 "_s + entry.intended + u", 店铺当前 "_s + seen,
                               when);
                settled.unknown << Unknown{entry, seen};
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
    return SendJournal::paramValue(entry.params, u"type"_s) == u"2"_s;
}

QString QuantityReconciliation::describe(const Unknown& unknown)
{
    const SendJournal::Entry& e = unknown.entry;
    return u"宝贝 \""_s + e.title + u"\"("_s + e.numIid + u") SKU "_s + (e.skuId.isEmpty() ? u"无"_s : e.skuId)
        + u": 上传前 "_s + e.before + u", 应为 "_s + e.intended + u", 店铺当前 "_s + unknown.shop;
}
