#include "operations/StockUndoJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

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
} // namespace

StockUndoJob::StockUndoJob(AppContext& ctx, QObject* parent)
    : TypedJob(ctx, settingsFor(ctx), parent)
    , m_reading(ctx.store().db())
{
}

bool StockUndoJob::undo(qint64 runId)
{
    return command(Origin::User, [this, runId] {
        int applied = 0;
        if (!StoreGuard::run(ctx().prompt(), [&] {
                for (const SendJournal::Entry& entry : SendJournal(ctx().store().db()).entries(runId))
                    applied += entry.state == SendJournal::State::Applied ? 1 : 0;
            }))
            return false;
        if (!ctx().prompt().ask(u"是否撤销本次库存上传?\r\n将把 "_s + QString::number(applied)
                                + u" 个SKU的库存恢复为上传前的数量."_s))
            return false;
        m_undoOf = runId;
        return launch();
    });
}

QString StockUndoJob::now() const
{
    return ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

QList<UndoStep> StockUndoJob::buildJobList()
{
    m_account = ctx().app().UserNick;
    m_runId = 0;
    m_entry = 0;
    QList<UndoStep> steps;
    if (!StoreGuard::run(ctx().prompt(), [&] {
            // The shop is read first for what never got an answer: the upload's own lost answers included.
            m_reading.load(m_account);
            for (int i = 0; i < m_reading.readsLeft(); ++i)
                steps.append(UndoStep{true, {}});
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
    QList<UndoStep> steps;
    for (const SendJournal::Entry& entry : SendJournal(ctx().store().db()).entries(m_undoOf)) {
        if (entry.state == SendJournal::State::Applied)
            steps.append(UndoStep{false, entry});
    }
    return steps;
}

QString StockUndoJob::progressCaption(int percent) const
{
    if (!JobList.isEmpty() && JobList.first().reading)
        return u"正在核对上次未确认的上传..."_s;
    return u"正在撤销本次库存上传...("_s + QString::number(percent) + u"%)"_s;
}

TopCall StockUndoJob::callFor(const UndoStep& step) const
{
    if (step.reading)
        return m_reading.headCall();
    return TopMethods::taobao_item_quantity_update(step.entry.numIid, step.entry.before, 1, step.entry.skuId);
}

void StockUndoJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
    const UndoStep& step = JobList.first();
    if (step.reading)
        return;
    const SendJournal journal(ctx().store().db());
    if (m_runId == 0)
        m_runId = journal.beginRun(SendJournal::StockUndo, m_account, JobStamp, m_undoOf);
    SendJournal::Entry entry = step.entry;
    entry.runId = m_runId;
    entry.sentAt = now();
    entry.account = m_account;
    entry.kind = SendJournal::StockUndo;
    entry.params = callFor(step).journalText();
    // Taken back: what the upload left is the value before, what it found is the one intended.
    entry.before = step.entry.intended;
    entry.intended = step.entry.before;
    m_entry = journal.record(entry);
}

void StockUndoJob::processAnswer(const QString& answer)
{
    const UndoStep step = JobList.first();
    if (step.reading) {
        m_reading.settleHead(answer, now());
        // Once the shop is read, the upload's requests it took are known: they are the ones taken back.
        if (m_reading.isDone())
            JobList.append(undoSteps());
        return;
    }
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        SendJournal::Entry undone = step.entry;
        undone.account = m_account;
        undone.intended = step.entry.before;
        undone.params.clear(); // a full update
        QuantityReconciliation::storeApplied(db, undone);
        SendJournal(db).settle(m_entry, SendJournal::State::Applied, QString(), now());
    });
    m_entry = 0;
}

void StockUndoJob::refusedByShop(const QString& reason)
{
    if (m_entry == 0 || JobList.isEmpty() || JobList.first().reading)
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
    return u"完成撤销本次库存上传,请确认."_s;
}

QString StockUndoJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"撤销库存上传失败."_s;
}
