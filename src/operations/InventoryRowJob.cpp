#include "operations/InventoryRowJob.h"

namespace {
TopJob::Settings settingsFor(AppContext& ctx)
{
    TopJob::Settings settings = RowJob::withoutRetry(ctx);
    settings.messageHidesBothPanels = false;
    settings.resend = TopChannel::Resend::Never;
    settings.showsCancel = true;
    return settings;
}
} // namespace

InventoryRowJob::InventoryRowJob(AppContext& ctx, ReportListModel& list, QObject* parent)
    : RowJob(ctx, list, settingsFor(ctx), parent)
{
}

QString InventoryRowJob::jobRowCell(int cell) const
{
    const int row = jobRowNow();
    return row >= 0 ? list().row(row).cells.value(cell) : QString();
}
