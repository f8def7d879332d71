#pragma once

#include "common/ReportListModel.h"
#include "common/WorkCoordinator.h"
#include "target/Comparison.h"

#include <QObject>

#include <optional>

class AppContext;
class BackgroundReads;
class ChunkedFill;

// GetData_TB_Object apart from the widgets: on the target busy panel, the pairs read in slices with the
// formula applied. The association value check, the count for the progress and the uniqueness filter's
// scratch tables are worked out beside the read, on a connection of their own, so that the load takes
// little longer than the read alone; the check still decides before any row shows, and the uniqueness
// filter is applied to the rows read. The target pane shows what it delivers.
class TargetListLoad : public QObject
{
    Q_OBJECT

public:
    explicit TargetListLoad(AppContext& ctx, QObject* parent = nullptr);
    ~TargetListLoad() override;

    // Starts a load, or - while a job works on the target side or the warehouse list loads - waits for it.
    // A load asked while one runs replaces it.
    void start(const Comparison::Options& options);
    bool isRunning() const { return m_running; }
    const Comparison::Options& options() const { return m_options; }

signals:
    // The rows to show: empty when the association value check stopped the load (after its warning) or
    // the store failed (after its message).
    void finished(const QList<ListRow>& rows);

private:
    // The steps worked out beside the read, in this order.
    enum class Step { Check, Count, UniqueKeys };

    WorkCoordinator::Work work() const;
    void run(const Comparison::Options& options);
    void startBeside();
    void besideDelivered(int index, const QVariant& value);
    void showProgress();
    void fail(const QString& error);
    void endWhenComplete();
    void end(const QList<ListRow>& rows);

    AppContext& m_ctx;
    ChunkedFill* m_fill;
    BackgroundReads* m_beside = nullptr;
    Comparison::Options m_options;
    bool m_running = false;
    QList<Step> m_steps;
    // What has come in so far.
    std::optional<int> m_groups;
    std::optional<Comparison::UniqueKeys> m_uniqueKeys;
    std::optional<QList<ListRow>> m_rows;
    int m_total = -1;
    int m_done = 0;
};
