#include "operations/StockUndoJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "source/IdBatch.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"
#include "top/TopText.h"

using namespace Qt::StringLiterals;

namespace {
TopJob::Settings settingsFor(AppContext& ctx)
{
    TopJob::Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = u"撤销本次库存上传"_s;
    settings.retry = TopJob::RetryPolicy::MessageOnly;
    // A quantity update: never sent again behind the job's back.
    settings.resend = TopChannel::Resend::Never;
    return settings;
}

// Account names are compared as the store compares them: ASCII letter case aside.
bool sameAccount(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
} // namespace

StockUndoJob::StockUndoJob(AppContext& ctx, QObject* parent)
    : TypedJob(ctx, settingsFor(ctx), parent)
    , m_reconcile(ctx.store().db())
    , m_readings(ctx.clock(), ctx.timing())
{
}

QString StockUndoJob::otherAccountMessage(const QString& account)
{
    return u"只能撤销当前登录的店铺帐号的库存上传.这次上传属于店铺帐号 \""_s + account + u"\",请先登录该帐号再撤销."_s;
}

bool StockUndoJob::undo(qint64 runId)
{
    return command(Origin::User, [this, runId] {
        QString account;
        int left = 0;
        if (!StoreGuard::run(ctx().prompt(), [&] {
                const SendJournal journal(ctx().store().db());
                account = journal.runAccount(runId);
                left = int(journal.toUndo(runId).size());
            }))
            return false;
        // Sent under another account's session, the shop would refuse it - or change another shop.
        if (ctx().app().UserNick.trimmed().isEmpty() || !sameAccount(account, ctx().app().UserNick)) {
            ctx().prompt().warning(otherAccountMessage(account));
            return false;
        }
        if (left == 0) {
            ctx().prompt().warning(u"本次库存上传没有可撤销的宝贝."_s);
            return false;
        }
        if (!ctx().prompt().ask(u"是否撤销本次库存上传?\r\n将把 "_s + QString::number(left)
                                + u" 项库存按上传时的改变量反向调整(上传后卖出的数量会保留)."_s))
            return false;
        m_undoOf = runId;
        return launch();
    });
}

QString StockUndoJob::now() const
{
    return ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

QString StockUndoJob::describe(const SendJournal::Entry& entry)
{
    return u"宝贝 \""_s + entry.title + u"\"("_s + entry.numIid + u") SKU "_s
        + (entry.skuId.isEmpty() ? u"无"_s : entry.skuId);
}

QList<UndoStep> StockUndoJob::buildJobList()
{
    m_account = ctx().app().UserNick;
    m_runId = 0;
    m_entry = 0;
    m_notes.clear();
    m_undone = 0;
    m_readings.clear();
    QList<UndoStep> steps;
    if (!StoreGuard::run(ctx().prompt(), [&] {
            // The shop is read first for what never got an answer: the upload's own lost answers included.
            m_reconcile.load(m_account);
            for (int i = 0; i < m_reconcile.readsLeft(); ++i)
                steps.append(UndoStep{UndoStep::Kind::Reconciling, {}, {}});
            if (steps.isEmpty())
                steps = undoSteps();
        }))
        return {};
    if (steps.isEmpty())
        ctx().prompt().warning(u"本次库存上传没有可撤销的宝贝."_s);
    return steps;
}

QList<UndoStep> StockUndoJob::undoSteps() const
{
    const QList<SendJournal::Entry> entries = SendJournal(ctx().store().db()).toUndo(m_undoOf);
    QStringList items;
    for (const SendJournal::Entry& entry : entries) {
        if (!items.contains(entry.numIid))
            items << entry.numIid;
    }
    // Each batch of items is read right before its SKUs are changed back.
    QList<UndoStep> steps;
    for (const IdBatch& batch : IdBatch::of(items)) {
        const QStringList batchItems = batch.numIids.split(u',');
        steps.append(UndoStep{UndoStep::Kind::Reading, batchItems, {}});
        for (const SendJournal::Entry& entry : entries) {
            if (batchItems.contains(entry.numIid))
                steps.append(UndoStep{UndoStep::Kind::Undo, {}, entry});
        }
    }
    return steps;
}

QString StockUndoJob::progressCaption(int percent) const
{
    switch (JobList.isEmpty() ? UndoStep::Kind::Undo : JobList.first().kind) {
    case UndoStep::Kind::Reconciling:
        return u"正在核对上次未确认的上传..."_s;
    case UndoStep::Kind::Reading:
        return u"正在读取店铺当前库存..."_s;
    case UndoStep::Kind::Undo:
        break;
    }
    return u"正在撤销本次库存上传...("_s + QString::number(percent) + u"%)"_s;
}

int StockUndoJob::sendDelayMs() const
{
    // Two changes of an item may share the shop's second: the next waits, so that a reading after a lost
    // answer can tell whether it arrived.
    const UndoStep& step = JobList.first();
    return step.kind == UndoStep::Kind::Undo ? m_readings.waitBeforeChanging(step.entry.numIid) : 0;
}

bool StockUndoJob::settledWithoutRequest()
{
    const UndoStep& step = JobList.first();
    if (step.kind != UndoStep::Kind::Undo)
        return false;
    const SendJournal::Entry& entry = step.entry;
    const std::optional<qint64> shop = m_readings.quantity(entry.numIid, entry.skuId);
    if (!shop) {
        m_notes << describe(entry) + u": 店铺中已没有此宝贝或SKU,未撤销"_s;
        return true;
    }
    // What the upload changed, taken back from what the shop holds now.
    const qint64 change = entry.intended.toLongLong() - entry.before.toLongLong();
    m_shop = *shop;
    m_inverse = -change;
    if (m_shop + m_inverse < 0) {
        m_inverse = -m_shop;
        m_notes << describe(entry) + u": 上传时改变 "_s + QString::number(change) + u", 店铺当前 "_s
                + QString::number(m_shop) + u", 撤销后不能小于0,已改为0"_s;
    }
    return false;
}

TopCall StockUndoJob::callFor(const UndoStep& step) const
{
    switch (step.kind) {
    case UndoStep::Kind::Reconciling:
        return m_reconcile.headCall();
    case UndoStep::Kind::Reading:
        return ShopReadings::callFor(step.items);
    case UndoStep::Kind::Undo:
        break;
    }
    return TopMethods::taobao_item_quantity_update(step.entry.numIid, QString::number(m_inverse), 2, step.entry.skuId);
}

void StockUndoJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
    const UndoStep& step = JobList.first();
    if (step.kind != UndoStep::Kind::Undo)
        return;
    const SendJournal journal(ctx().store().db());
    if (m_runId == 0)
        m_runId = journal.beginRun(SendJournal::StockUndo, m_account, JobStamp, m_undoOf);
    SendJournal::Entry entry;
    entry.runId = m_runId;
    entry.sentAt = now();
    entry.account = m_account;
    entry.kind = SendJournal::StockUndo;
    entry.numIid = step.entry.numIid;
    entry.skuId = step.entry.skuId;
    entry.title = step.entry.title;
    entry.params = callFor(step).journalText();
    entry.before = QString::number(m_shop);
    entry.intended = QString::number(m_shop + m_inverse);
    entry.rowKey = step.entry.rowKey;
    entry.undoesEntry = step.entry.id;
    if (ShopReadings::stampsChanges(ctx().store().params()))
        entry.shopModified = m_readings.modifiedBeforeSending(step.entry.numIid);
    m_entry = journal.record(entry);
}

void StockUndoJob::processAnswer(const QString& answer)
{
    const UndoStep step = JobList.first();
    switch (step.kind) {
    case UndoStep::Kind::Reconciling:
        m_reconcile.settleHead(answer, now());
        // Once the shop is read, what is left to undo is known.
        if (m_reconcile.isDone())
            JobList.append(undoSteps());
        return;
    case UndoStep::Kind::Reading:
        m_readings.take(answer, step.items);
        return;
    case UndoStep::Kind::Undo:
        break;
    }
    const qint64 after = m_shop + m_inverse;
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        // The row takes the quantity; whether it waits for an incremental upload stays as it is.
        SqlUtil::exec(db, u"UPDATE TB_Object SET num = ? WHERE UserID = ? AND num_iid = ? AND sku_id = ?"_s,
                      {after, m_account, step.entry.numIid, step.entry.skuId});
        SendJournal(db).settle(m_entry, SendJournal::State::Applied,
                               u"店铺答复: 宝贝总数量 "_s + TopText::TextBetween(answer, u"<num>"_s, u"</num>"_s),
                               now());
    });
    const QString stamp = TopText::TextBetween(answer, u"<modified>"_s, u"</modified>"_s);
    ShopReadings::noteStamp(ctx().store().params(), m_readings.modified(step.entry.numIid), stamp);
    m_readings.changed(step.entry.numIid, step.entry.skuId, after, stamp);
    m_entry = 0;
    ++m_undone;
}

void StockUndoJob::refusedByShop(const QString& reason)
{
    if (m_entry == 0 || JobList.isEmpty() || JobList.first().kind != UndoStep::Kind::Undo)
        return;
    SendJournal(ctx().store().db()).settle(m_entry, SendJournal::State::Refused, reason, now());
    m_entry = 0;
}

void StockUndoJob::finish()
{
    showCaption(u"完成撤销本次库存上传."_s);
}

QString StockUndoJob::completionMessage() const
{
    int left = 0;
    StoreGuard::run(ctx().prompt(), [&] { left = int(SendJournal(ctx().store().db()).toUndo(m_undoOf).size()); });
    QString message = m_undone == 0 ? u"没有撤销任何宝贝的库存."_s : u"完成撤销本次库存上传,请确认."_s;
    if (!m_notes.isEmpty())
        message += u"\r\n"_s + m_notes.join(u"\r\n"_s);
    if (left > 0)
        message += u"\r\n还有 "_s + QString::number(left) + u" 项库存未撤销,可以再次\"撤销本次库存上传\"."_s;
    return message;
}

QString StockUndoJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"撤销库存上传失败."_s;
}
