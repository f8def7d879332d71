#include "sync/RunRecorder.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "store/Params.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "top/TopJob.h"

using namespace Qt::StringLiterals;

namespace {
QString timeText(const QDateTime& when)
{
    return when.toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

RunLog::Ending endingOf(const TopJob::StopReason& reason)
{
    using Kind = TopJob::StopReason::Kind;
    switch (reason.kind) {
    case Kind::None:
        return RunLog::Ending::Done;
    case Kind::Cancelled:
        return RunLog::Ending::Cancelled;
    case Kind::NetworkGiveUp:
        return RunLog::Ending::GaveUp;
    case Kind::CallLimit:
        return RunLog::Ending::Banned;
    case Kind::ErrorResponse:
        return reason.needsSeller ? RunLog::Ending::NeedsLogin : RunLog::Ending::Failed;
    case Kind::Failure:
        return RunLog::Ending::Failed;
    }
    return RunLog::Ending::Failed;
}
} // namespace

RunRecorder::RunRecorder(AppContext& ctx, const QList<TopJob*>& jobs, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
    for (TopJob* job : jobs) {
        connect(job, &TopJob::started, this, [this, job] { started(*job); });
        connect(job, &TopJob::completed, this, [this, job] { ended(*job, true); });
        connect(job, &TopJob::halted, this, [this, job] { ended(*job, false); });
    }
}

void RunRecorder::started(TopJob& job)
{
    // The plan's own runs are the plan's entries.
    if (job.reportsToPlan())
        return;
    RunLog::Entry entry;
    entry.account = m_ctx.app().UserNick;
    entry.what = job.work().name;
    entry.startedAt = timeText(m_ctx.clock().now());
    StoreGuard::run(m_ctx.prompt(), [&] { entry.id = RunLog(m_ctx.store().db()).begin(entry); });
    if (entry.id != 0)
        m_open.insert(&job, entry);
}

void RunRecorder::ended(TopJob& job, bool completed)
{
    if (!m_open.contains(&job))
        return;
    RunLog::Entry entry = m_open.take(&job);
    // The plan took the run as its step: it is the plan's entry.
    if (job.reportsToPlan()) {
        StoreGuard::run(m_ctx.prompt(), [&] { RunLog(m_ctx.store().db()).remove(entry.id); });
        return;
    }
    const TopJob::RunCounts counts = job.runCounts();
    addCounts(entry, counts);
    entry.endedAt = timeText(m_ctx.clock().now());
    if (completed) {
        entry.ending = counts.held > 0 ? RunLog::Ending::DoubtHeld : RunLog::Ending::Done;
    } else {
        entry.ending = endingOf(job.stopReason());
        entry.reason = job.stopReason().message;
    }
    StoreGuard::run(m_ctx.prompt(), [&] { RunLog(m_ctx.store().db()).update(entry); });
}

void RunRecorder::addCounts(RunLog::Entry& entry, const TopJob::RunCounts& counts)
{
    entry.items += counts.items;
    entry.skus += counts.skus;
    entry.sent += counts.sent;
    entry.applied += counts.applied;
    entry.refused += counts.refused;
    entry.held += counts.held;
    entry.banned += counts.banned;
}

void RunRecorder::pruneOld(AppContext& ctx)
{
    StoreGuard::run(ctx.prompt(), [&] {
        // The upload history's setting (created with its default by the history's own pruning).
        const int days = ctx.store().params().GetIntParam(ParamNo::JournalKeepDays, 90);
        if (days <= 0)
            return;
        RunLog(ctx.store().db()).prune(timeText(ctx.clock().now().addDays(-days)));
    });
}
