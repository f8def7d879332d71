#include "operations/InventoryRowJob.h"

namespace {
TopJob::Settings settingsFor(AppContext& ctx, const QString& name, bool quietWhilePlanRuns)
{
    TopJob::Settings settings = RowJob::withoutRetry(ctx, name);
    settings.quietWhilePlanRuns = quietWhilePlanRuns;
    settings.resend = TopChannel::Resend::Never;
    settings.showsCancel = true;
    return settings;
}
} // namespace

InventoryRowJob::InventoryRowJob(AppContext& ctx, ReportListModel& list, const QString& name,
                                 bool quietWhilePlanRuns, QObject* parent)
    : RowJob(ctx, list, settingsFor(ctx, name, quietWhilePlanRuns), parent)
{
}

QString InventoryRowJob::jobRowCell(int cell) const
{
    const int row = jobRowNow();
    return row >= 0 ? list().row(row).cells.value(cell) : QString();
}
