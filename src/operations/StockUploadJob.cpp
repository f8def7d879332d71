#include "operations/StockUploadJob.h"

#include "common/AppContext.h"
#include "common/DebugLog.h"
#include "operations/ShopQuantity.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetRow.h"
#include "top/JobRefusal.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

namespace {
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
    return u"正在上传最新库存...(0%)"_s;
}

QString StockUploadJob::progressCaption(int percent) const
{
    return u"正在上传最新库存数量到目标店铺...("_s + QString::number(percent) + u"%)"_s;
}

TopCall StockUploadJob::callForRow(const ListRow& row)
{
    using namespace TargetRow;
    if (m_checking)
        return TopMethods::taobao_items_list_get(row.cells.value(NumIid), SessionUse::Always);
    const bool incremental = m_selectors.stockMode() == 1;
    // What the answer applies is what left, whatever changes meanwhile.
    m_sent = {row.key,
              row.cells.value(NumIid),
              row.cells.value(SkuId),
              row.cells.value(Title),
              row.cells.value(Quantity).toLongLong(),
              row.cells.value(SourceQuantity).toLongLong(),
              incremental};
    return TopMethods::taobao_item_quantity_update(m_sent.numIid, row.cells.value(SourceQuantity), incremental ? 2 : 1,
                                                   m_sent.skuId);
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
    if (m_checking) {
        checkLostAnswer(answer);
        return;
    }
    applySuccess(m_sent);
}

void StockUploadJob::applySuccess(const Sent& sent)
{
    const qint64 after = quantityAfter(sent);
    const QSqlDatabase db = ctx().store().db();
    if (sent.incremental)
        SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?, bCheck = 0 WHERE Uniqid = ?"_s, {after, sent.key});
    else
        SqlUtil::exec(db, u"UPDATE TB_Object SET num = ? WHERE Uniqid = ?"_s, {after, sent.key});
    const int row = jobRowNow();
    if (row >= 0) {
        uncheck(row);
        list().setCell(row, TargetRow::Quantity, QString::number(after));
    }
}

void StockUploadJob::beforeRetry()
{
    // Only an increment can have been applied without its answer doing any harm when sent again.
    m_checking = m_sent.incremental;
}

void StockUploadJob::checkLostAnswer(const QString& answer)
{
    m_checking = false;
    const std::optional<qint64> now = ShopQuantity::of(answer, m_sent.numIid, m_sent.skuId);
    const qint64 after = quantityAfter(m_sent);
    if (now && *now == m_sent.quantity) {
        // The lost request never reached the shop: it goes again.
        keepHead();
        return;
    }
    if (now && *now == after) {
        ctx().debugLog().append(u"宝贝 "_s + m_sent.numIid + u" SKU "_s + m_sent.skuId
                                + u" 的增量已在店铺生效(应答丢失),不再重发,按上传成功处理."_s);
        applySuccess(m_sent);
        return;
    }
    const QString current = now ? QString::number(*now) : u"无法读取"_s;
    throw JobRefusal(u"上传库存已停止: 宝贝 \""_s + m_sent.title + u"\"(" + m_sent.numIid + u") SKU "_s
                     + (m_sent.skuId.isEmpty() ? u"无"_s : m_sent.skuId)
                     + u" 的库存已被改变,增量未重发.\r\n上传前数量: "_s + QString::number(m_sent.quantity)
                     + u", 店铺当前数量: "_s + current + u"\r\n请重新下载目标店铺宝贝后再上传."_s);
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
