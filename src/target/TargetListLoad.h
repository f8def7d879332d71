#pragma once

#include "common/ReportListModel.h"
#include "target/Comparison.h"

#include <QObject>

class AppContext;
class ChunkedFill;

// GetData_TB_Object apart from the widgets: on the target busy panel, the association value check, the
// uniqueness filter's scratch tables, then the pairs read in slices with the formula applied. The target
// pane shows what it delivers.
class TargetListLoad : public QObject
{
    Q_OBJECT

public:
    explicit TargetListLoad(AppContext& ctx, QObject* parent = nullptr);

    // Starts a load. Refused (false) while other work shows a busy panel; a load asked while one runs
    // replaces it.
    bool start(const Comparison::Options& options);
    bool isRunning() const;
    const Comparison::Options& options() const { return m_options; }

signals:
    // The controls go off while a load runs.
    void started();
    // The rows to show: empty when the association value check stopped the load (after its warning) or
    // the store failed (after its message).
    void finished(const QList<ListRow>& rows);

private:
    void end(const QList<ListRow>& rows);

    AppContext& m_ctx;
    ChunkedFill* m_fill;
    Comparison::Options m_options;
};
