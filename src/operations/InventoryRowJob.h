#pragma once

#include "operations/RowJob.h"

// A job over the checked rows of the warehouse list: on the target panel with its "取消", each request sent
// once on the wire, and a transport failure ending the job with the network message (the target panel
// only).
class InventoryRowJob : public RowJob
{
    Q_OBJECT

public:
    // quietWhilePlanRuns: whether a running sync plan keeps the job's warning and completion message back.
    InventoryRowJob(AppContext& ctx, ReportListModel& list, const QString& name, bool quietWhilePlanRuns,
                    QObject* parent = nullptr);

    // The first checked row of the warehouse list, -1 when none.
    int GetUploadIndex_inventory() const { return GetUploadIndex(); }

protected:
    // A cell of the JobRow row where the list shows it now; empty when the list no longer shows it.
    QString jobRowCell(int cell) const;
};
