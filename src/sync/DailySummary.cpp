#include "sync/DailySummary.h"

#include "store/ParamNo.h"
#include "store/Params.h"

using namespace Qt::StringLiterals;

namespace DailySummary {
namespace {
const QString DayFormat = u"yyyy/MM/dd"_s;
}

QString title(const QDate& firstDay, const QDate& lastDay)
{
    const QString first = firstDay.toString(DayFormat);
    const QString last = lastDay.toString(DayFormat);
    return u"同步计划日汇总 "_s + (first == last ? first : first + u" - "_s + last);
}

QString text(const QList<RunLog::Entry>& entries)
{
    int plan = 0;
    int done = 0;
    int trouble = 0;
    int sent = 0;
    int applied = 0;
    int refused = 0;
    int held = 0;
    for (const RunLog::Entry& e : entries) {
        // A run the user cancelled is neither a run that worked nor one that failed.
        if (!e.byPlan || e.ending == RunLog::Ending::Cancelled)
            continue;
        ++plan;
        if (RunLog::isTrouble(e.ending) && e.ending != RunLog::Ending::DoubtHeld)
            ++trouble;
        else if (e.ending != RunLog::Ending::Cancelled)
            ++done;
        sent += e.sent;
        applied += e.applied;
        refused += e.refused;
        held += e.held;
    }
    return u"同步计划执行 "_s + QString::number(plan) + u" 次: 完成 "_s + QString::number(done) + u" 次, 未完成 "_s
        + QString::number(trouble) + u" 次.\r\n上传 "_s + QString::number(sent) + u" 个SKU: 已生效 "_s
        + QString::number(applied) + u", 被拒绝 "_s + QString::number(refused) + u"; 暂缓 "_s + QString::number(held)
        + u" 个SKU."_s;
}

Due dueOn(const Params& params, const QDate& today)
{
    params.EnsureParam(ParamNo::DailySummaryDay, QString(), u"同步计划日汇总已发送至"_s);
    const QDate last = QDate::fromString(params.GetParam(ParamNo::DailySummaryDay).trimmed(), DayFormat);
    if (!last.isValid()) {
        madeUpTo(params, today);
        return {};
    }
    if (last >= today)
        return {};
    return {true, last};
}

void madeUpTo(const Params& params, const QDate& today)
{
    params.storeParam(ParamNo::DailySummaryDay, today.toString(DayFormat));
}

} // namespace DailySummary
