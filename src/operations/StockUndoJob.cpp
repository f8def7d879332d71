#include "operations/StockUndoJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "operations/ShopQuantity.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

#include <algorithm>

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
                                + u" 项库存恢复为上传前的数量(上传后已变化的库存不会恢复)."_s))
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
    m_moved.clear();
    m_undone = 0;
    QList<UndoStep> steps;
    if (!StoreGuard::run(ctx().prompt(), [&] {
            // The shop is read first for what never got an answer: the upload's own lost answers included.
            m_reading.load(m_account);
            for (int i = 0; i < m_reading.readsLeft(); ++i)
                steps.append(UndoStep{UndoStep::Kind::Reading, {}, {}});
            if (steps.isEmpty())
                steps = checkingSteps();
        }))
        return {};
    if (steps.isEmpty())
        ctx().prompt().warning(u"本次库存上传没有可撤销的宝贝."_s);
    return steps;
}

QList<UndoStep> StockUndoJob::checkingSteps()
{
    m_candidates.clear();
    QStringList items;
    for (const SendJournal::Entry& entry : SendJournal(ctx().store().db()).entries(m_undoOf)) {
        if (entry.state != SendJournal::State::Applied)
            continue;
        m_candidates << entry;
        if (!items.contains(entry.numIid))
            items << entry.numIid;
    }
    QList<UndoStep> steps;
    for (const IdBatch& batch : IdBatch::of(items))
        steps.append(UndoStep{UndoStep::Kind::Checking, batch.numIids, {}});
    return steps;
}

QString StockUndoJob::progressCaption(int percent) const
{
    switch (JobList.isEmpty() ? UndoStep::Kind::Undo : JobList.first().kind) {
    case UndoStep::Kind::Reading:
        return u"正在核对上次未确认的上传..."_s;
    case UndoStep::Kind::Checking:
        return u"正在读取店铺当前库存..."_s;
    case UndoStep::Kind::Undo:
        break;
    }
    return u"正在撤销本次库存上传...("_s + QString::number(percent) + u"%)"_s;
}

TopCall StockUndoJob::callFor(const UndoStep& step) const
{
    switch (step.kind) {
    case UndoStep::Kind::Reading:
        return m_reading.headCall();
    case UndoStep::Kind::Checking:
        return TopMethods::taobao_items_list_get(step.numIids, SessionUse::Always);
    case UndoStep::Kind::Undo:
        break;
    }
    return TopMethods::taobao_item_quantity_update(step.entry.numIid, step.entry.before, 1, step.entry.skuId);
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
    switch (step.kind) {
    case UndoStep::Kind::Reading:
        m_reading.settleHead(answer, now());
        // Once the shop is read, the upload's requests it took are known.
        if (m_reading.isDone())
            JobList.append(checkingSteps());
        return;
    case UndoStep::Kind::Checking:
        checked(answer, step.numIids);
        return;
    case UndoStep::Kind::Undo:
        break;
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
    ++m_undone;
}

void StockUndoJob::checked(const QString& answer, const QString& numIids)
{
    const QStringList items = numIids.split(u',');
    for (const SendJournal::Entry& entry : std::as_const(m_candidates)) {
        if (!items.contains(entry.numIid))
            continue;
        const std::optional<qint64> shop = ShopQuantity::of(answer, entry.numIid, entry.skuId);
        if (shop && QString::number(*shop) == entry.intended) {
            JobList.append(UndoStep{UndoStep::Kind::Undo, {}, entry});
            continue;
        }
        m_moved << u"宝贝 \""_s + entry.title + u"\"("_s + entry.numIid + u") SKU "_s
                + (entry.skuId.isEmpty() ? u"无"_s : entry.skuId) + u": 上传后 "_s + entry.intended + u", 店铺当前 "_s
                + (shop ? QString::number(*shop) : u"无法读取"_s);
    }
    const bool lastChecking = std::none_of(JobList.cbegin() + 1, JobList.cend(), [](const UndoStep& s) {
        return s.kind == UndoStep::Kind::Checking;
    });
    if (lastChecking && !m_moved.isEmpty()) {
        const QString message = u"以下 "_s + QString::number(m_moved.size())
            + u" 项库存在上传后已变化,未撤销:\r\n"_s + m_moved.join(u"\r\n"_s);
        ctx().timing().singleShot(0, this, [this, message] { ctx().prompt().warning(message); });
    }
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
    if (m_undone == 0)
        return u"没有撤销任何宝贝的库存."_s;
    return u"完成撤销本次库存上传,请确认."_s;
}

QString StockUndoJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"撤销库存上传失败."_s;
}
