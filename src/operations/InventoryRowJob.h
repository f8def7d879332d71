#pragma once

#include "operations/RowJob.h"

// A job over the checked rows of the warehouse list: on the target panel with its "取消", each request sent
// once on the wire, and a transport failure ending the job with the network message (the target panel
// only).
class InventoryRowJob : public RowJob
{
    Q_OBJECT

public:
    InventoryRowJob(AppContext& ctx, ReportListModel& list, QObject* parent = nullptr);

    // The first checked row of the warehouse list, -1 when none.
    int GetUploadIndex_inventory() const { return GetUploadIndex(); }

protected:
    // A cell of the JobRow row where the list shows it now; empty when the list no longer shows it.
    QString jobRowCell(int cell) const;
};
