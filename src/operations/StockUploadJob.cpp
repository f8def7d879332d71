#include "operations/StockUploadJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetRow.h"
#include "top/TopMethods.h"
#include "top/TopText.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString Reading = u"正在核对上次未确认的上传..."_s;

TopJob::Settings settingsFor(AppContext& ctx)
{
    TopJob::Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = u"上传最新库存到目标店铺"_s;
    settings.retry = TopJob::RetryPolicy::Countdown;
    // An incremental update sent twice adds twice: never sent again behind the job's back.
    settings.resend = TopChannel::Resend::Never;
    settings.failureStopsTrayAnimation = true;
    return settings;
}
} // namespace

StockUploadJob::StockUploadJob(AppContext& ctx, ReportListModel& list, const ComparisonSelectors& selectors,
                               QObject* parent)
    : RowJob(ctx, list, settingsFor(ctx), parent)
    , m_selectors(selectors)
    , m_reading(ctx.store().db())
{
}

bool StockUploadJob::UploadClick(Origin origin)
{
    return start(origin);
}

QString StockUploadJob::nothingCheckedWarning() const
{
    return u"目标店铺没有勾选要更新新库存的宝贝."_s;
}

void StockUploadJob::nothingChecked()
{
    emit nothingToUpload();
}

QString StockUploadJob::startQuestion() const
{
    if (ctx().syncPlan().isRunning())
        return QString();
    return u"是否要上传更新目标店铺的宝贝库存数量?"_s;
}

QString StockUploadJob::firstProgressCaption() const
{
    return m_reading.isDone() ? u"正在上传最新库存...(0%)"_s : Reading;
}

QString StockUploadJob::progressCaption(int percent) const
{
    if (!m_reading.isDone())
        return Reading;
    return u"正在上传最新库存数量到目标店铺...("_s + QString::number(percent) + u"%)"_s;
}

bool StockUploadJob::loadJobList()
{
    m_reading.clear();
    m_readingOnItsWay = false;
    m_readsDone = 0;
    m_held.clear();
    m_unsettled.clear();
    m_rowsBeyondRequests = 0;
    m_batchUpload = ctx().store().params().GetParam(ParamNo::BatchStockUpload).trimmed() == u"1"_s;
    if (!RowJob::loadJobList())
        return false;
    // The account's requests whose answer never came are settled before anything is sent.
    return StoreGuard::run(ctx().prompt(), [this] { m_reading.load(ctx().app().UserNick); });
}

int StockUploadJob::remaining() const
{
    return m_reading.readsLeft() + RowJob::remaining();
}

TopCall StockUploadJob::headCall()
{
    m_readingOnItsWay = !m_reading.isDone();
    return m_readingOnItsWay ? m_reading.headCall() : RowJob::headCall();
}

int StockUploadJob::percentDone() const
{
    return TopText::roundedPercent(JobDone - m_readsDone + m_rowsBeyondRequests, JobTotal);
}

bool StockUploadJob::isHeld(const ListRow& row) const
{
    return m_held.contains(rowId(row.cells.value(TargetRow::NumIid), row.cells.value(TargetRow::SkuId)));
}

StockUploadJob::Sent StockUploadJob::sentFor(const ListRow& row, bool incremental, bool batch) const
{
    using namespace TargetRow;
    return {row.key,
            row.cells.value(NumIid),
            row.cells.value(SkuId),
            row.cells.value(Quantity).toLongLong(),
            row.cells.value(SourceQuantity).toLongLong(),
            incremental,
            batch};
}

QList<ListRow> StockUploadJob::batchOf(const ListRow& head) const
{
    using namespace TargetRow;
    QList<ListRow> rows{head};
    const QString numIid = head.cells.value(NumIid);
    QSet<QString> skus{head.cells.value(SkuId)};
    for (const ListRow& row : list().rows()) {
        if (rows.size() == MaxSkusPerCall)
            break;
        const QString skuId = row.cells.value(SkuId);
        if (!row.checked || isHeld(row) || row.key == head.key || row.cells.value(NumIid) != numIid || skuId.isEmpty()
            || skus.contains(skuId))
            continue;
        skus.insert(skuId);
        rows << row;
    }
    return rows;
}

TopCall StockUploadJob::callForRow(const ListRow& row)
{
    using namespace TargetRow;
    const bool incremental = m_selectors.stockMode() == 1;
    // An item without SKUs has no batch form.
    const bool batch = m_batchUpload && !row.cells.value(SkuId).isEmpty();
    const QList<ListRow> rows = batch ? batchOf(row) : QList<ListRow>{row};
    // What the answer applies is what left, whatever changes meanwhile.
    m_sent.clear();
    for (const ListRow& r : rows)
        m_sent << sentFor(r, incremental, batch);
    const Sent& head = m_sent.first();
    TopCall call;
    if (batch) {
        QList<std::pair<QString, QString>> skuQuantities;
        for (const ListRow& r : rows)
            skuQuantities.append({r.cells.value(SkuId), r.cells.value(SourceQuantity)});
        call = TopMethods::taobao_skus_quantity_update(head.numIid, skuQuantities, incremental ? 2 : 1);
    } else {
        call = TopMethods::taobao_item_quantity_update(head.numIid, row.cells.value(SourceQuantity),
                                                       incremental ? 2 : 1, head.skuId);
    }
    for (int i = 0; i < rows.size(); ++i) {
        SendJournal::Entry entry;
        entry.numIid = m_sent.at(i).numIid;
        entry.skuId = m_sent.at(i).skuId;
        entry.title = rows.at(i).cells.value(Title);
        entry.before = QString::number(m_sent.at(i).quantity);
        entry.intended = QString::number(quantityAfter(m_sent.at(i)));
        entry.rowKey = rows.at(i).key;
        journalSend(SendJournal::Stock, call, entry);
    }
    return call;
}

void StockUploadJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

qint64 StockUploadJob::quantityAfter(const Sent& sent)
{
    if (!sent.incremental)
        return sent.sourceQuantity;
    // The batch method leaves a SKU at 0 where a decrease goes beyond its stock.
    const qint64 after = sent.quantity + sent.sourceQuantity;
    return sent.batch ? std::max<qint64>(after, 0) : after;
}

void StockUploadJob::processAnswer(const QString& answer)
{
    if (m_readingOnItsWay)
        settleReading(answer);
    else
        applySuccess(answer);
}

namespace {
// The quantity a batch answer gives for a SKU, nothing when it does not list it.
std::optional<qint64> answeredQuantity(const QString& answer, const QString& skuId)
{
    const QString skus = TopText::TextBetween(answer, u"<skus"_s, u"</skus>"_s);
    qsizetype from = 0;
    while (true) {
        const qsizetype start = skus.indexOf(u"<sku>"_s, from);
        if (start < 0)
            return std::nullopt;
        const qsizetype end = skus.indexOf(u"</sku>"_s, start);
        if (end < 0)
            return std::nullopt;
        const QString sku = skus.mid(start, end - start);
        if (TopText::TextBetween(sku, u"<sku_id>"_s, u"</sku_id>"_s) == skuId) {
            bool ok = false;
            const qint64 quantity = TopText::TextBetween(sku, u"<quantity>"_s, u"</quantity>"_s).toLongLong(&ok);
            return ok ? std::optional<qint64>(quantity) : std::nullopt;
        }
        from = end;
    }
}
} // namespace

void StockUploadJob::applySuccess(const QString& answer)
{
    // The rows record what the shop answered; the single method answers the item's total only.
    QList<qint64> after;
    for (const Sent& sent : std::as_const(m_sent))
        after << (sent.batch ? answeredQuantity(answer, sent.skuId).value_or(quantityAfter(sent))
                             : quantityAfter(sent));
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        for (int i = 0; i < m_sent.size(); ++i) {
            const Sent& sent = m_sent.at(i);
            if (sent.incremental)
                SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?, bCheck = 0 WHERE Uniqid = ?"_s,
                              {after.at(i), sent.key});
            else
                SqlUtil::exec(db, u"UPDATE TB_Object SET num = ? WHERE Uniqid = ?"_s, {after.at(i), sent.key});
            const QString reply = sent.batch
                ? u"店铺答复: SKU数量 "_s + QString::number(after.at(i))
                : u"店铺答复: 宝贝总数量 "_s + TopText::TextBetween(answer, u"<num>"_s, u"</num>"_s);
            journalSettleEntry(i, SendJournal::State::Applied, reply);
        }
    });
    m_rowsBeyondRequests += int(m_sent.size()) - 1;
    for (int i = 0; i < m_sent.size(); ++i) {
        const int row = i == 0 ? jobRowNow() : rowOfKey(m_sent.at(i).key);
        if (row < 0)
            continue;
        uncheck(row);
        list().setCell(row, TargetRow::Quantity, QString::number(after.at(i)));
    }
}

void StockUploadJob::settleReading(const QString& answer)
{
    ++m_readsDone;
    const QuantityReconciliation::Settled settled
        = m_reading.settleHead(answer, ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s));
    for (const SendJournal::Entry& entry : settled.applied) {
        ctx().debugLog().append(u"宝贝 "_s + entry.numIid + u" SKU "_s + entry.skuId
                                + u" 的上传已在店铺生效(应答丢失),不再重发,按上传成功处理."_s);
        showApplied(entry.numIid, entry.skuId, entry.intended.toLongLong());
    }
    for (const QuantityReconciliation::Unknown& unknown : settled.unknown) {
        m_held.insert(rowId(unknown.entry.numIid, unknown.entry.skuId));
        m_unsettled << QuantityReconciliation::describe(unknown);
    }
    if (m_reading.isDone() && !m_unsettled.isEmpty()) {
        // Told once the answer is stored: the box may stay open while the run goes on with the other rows.
        const QString message = unsettledMessage(std::exchange(m_unsettled, {}));
        ctx().timing().singleShot(0, this, [this, message] { ctx().prompt().warning(message); });
    }
}

void StockUploadJob::refusedByShop(const QString& reason)
{
    // A refused reading says nothing of the request it was to settle: that one stays sent.
    if (!m_readingOnItsWay)
        RowJob::refusedByShop(reason);
}

void StockUploadJob::showApplied(const QString& numIid, const QString& skuId, qint64 quantity)
{
    const QList<ListRow>& rows = list().rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListRow& row = rows.at(r);
        if (row.cells.value(TargetRow::NumIid) != numIid || row.cells.value(TargetRow::SkuId) != skuId)
            continue;
        // As after the request's own answer: the row is uploaded.
        list().setCell(int(r), TargetRow::Quantity, QString::number(quantity));
        uncheck(int(r));
    }
}

QString StockUploadJob::unsettledMessage(const QStringList& lines)
{
    return u"无法确认上次上传是否已在店铺生效,以下 "_s + QString::number(lines.size()) + u" 个SKU本次未上传:\r\n"_s
        + lines.join(u"\r\n"_s) + u"\r\n请重新下载目标店铺宝贝,核对数量后再上传."_s;
}

void StockUploadJob::beforeRetry()
{
    // The failed request may have reached the shop: it is read before its row goes again.
    if (!StoreGuard::run(ctx().prompt(), [this] { m_reading.load(ctx().app().UserNick); }))
        stop();
}

void StockUploadJob::finish()
{
    ctx().store().params().storeParam(ParamNo::TargetUpdateTime, JobStamp);
    showCaption(u"上传完成."_s);
}

QString StockUploadJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"上传库存失败."_s;
}
