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
    return TopText::roundedPercent(JobDone - m_readsDone, JobTotal);
}

bool StockUploadJob::isHeld(const ListRow& row) const
{
    return m_held.contains(rowId(row.cells.value(TargetRow::NumIid), row.cells.value(TargetRow::SkuId)));
}

TopCall StockUploadJob::callForRow(const ListRow& row)
{
    using namespace TargetRow;
    const bool incremental = m_selectors.stockMode() == 1;
    // What the answer applies is what left, whatever changes meanwhile.
    m_sent = {row.key,
              row.cells.value(NumIid),
              row.cells.value(SkuId),
              row.cells.value(Quantity).toLongLong(),
              row.cells.value(SourceQuantity).toLongLong(),
              incremental};
    const TopCall call = TopMethods::taobao_item_quantity_update(m_sent.numIid, row.cells.value(SourceQuantity),
                                                                 incremental ? 2 : 1, m_sent.skuId);
    SendJournal::Entry entry;
    entry.numIid = m_sent.numIid;
    entry.skuId = m_sent.skuId;
    entry.title = row.cells.value(Title);
    entry.before = QString::number(m_sent.quantity);
    entry.intended = QString::number(quantityAfter(m_sent));
    entry.rowKey = row.key;
    journalSend(SendJournal::Stock, call, entry);
    return call;
}

void StockUploadJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

qint64 StockUploadJob::quantityAfter(const Sent& sent) const
{
    return sent.incremental ? sent.quantity + sent.sourceQuantity : sent.sourceQuantity;
}

void StockUploadJob::processAnswer(const QString& answer)
{
    if (m_readingOnItsWay)
        settleReading(answer);
    else
        applySuccess(answer);
}

void StockUploadJob::applySuccess(const QString& answer)
{
    const qint64 after = quantityAfter(m_sent);
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        if (m_sent.incremental)
            SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?, bCheck = 0 WHERE Uniqid = ?"_s, {after, m_sent.key});
        else
            SqlUtil::exec(db, u"UPDATE TB_Object SET num = ? WHERE Uniqid = ?"_s, {after, m_sent.key});
        journalSettle(SendJournal::State::Applied,
                      u"店铺答复: 宝贝总数量 "_s + TopText::TextBetween(answer, u"<num>"_s, u"</num>"_s));
    });
    const int row = jobRowNow();
    if (row >= 0) {
        uncheck(row);
        list().setCell(row, TargetRow::Quantity, QString::number(after));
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
    return u"无法确认上次上传是否已在店铺生效,以下 "_s + QString::number(lines.size())
        + u" 个SKU本次未上传:\r\n"_s + lines.join(u"\r\n"_s)
        + u"\r\n请重新下载目标店铺宝贝,核对数量后再上传."_s;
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
