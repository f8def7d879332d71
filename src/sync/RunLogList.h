#pragma once

#include "store/RunLog.h"

#include <QList>
#include <QObject>

class AppContext;
class ReportListModel;

// "同步日志" apart from its window: the run log's entries, newest first, and the full account of the one
// chosen.
class RunLogList : public QObject
{
    Q_OBJECT

public:
    explicit RunLogList(AppContext& ctx, QObject* parent = nullptr);

    ReportListModel* model() const { return m_model; }
    // Reads the entries again; a store failure is shown.
    void load();
    const QList<RunLog::Entry>& entries() const { return m_entries; }
    // Every field of the entry in that row, a line each; empty for none.
    QString detail(int row) const;

    static QString detailOf(const RunLog::Entry& entry);

private:
    AppContext& m_ctx;
    ReportListModel* m_model;
    QList<RunLog::Entry> m_entries;
};
