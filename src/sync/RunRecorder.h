#pragma once

#include "store/RunLog.h"
#include "top/TopJob.h"

#include <QHash>
#include <QList>
#include <QObject>

class AppContext;

// Writes the user's downloads and uploads to the run log: an entry when a run starts, completed with its
// counts and ending when it ends. The sync plan writes its own runs (a run of the plan's, or one it joined, is
// one entry of the plan's).
class RunRecorder : public QObject
{
    Q_OBJECT

public:
    RunRecorder(AppContext& ctx, const QList<TopJob*>& jobs, QObject* parent = nullptr);

    // Adds what a job run did to a run log entry (a plan's run adds up its steps).
    static void addCounts(RunLog::Entry& entry, const TopJob::RunCounts& counts);
    // Drops the entries older than the upload history keeps its runs (setting 300; 0 keeps all).
    static void pruneOld(AppContext& ctx);

private:
    void started(TopJob& job);
    void ended(TopJob& job, bool completed);

    AppContext& m_ctx;
    QHash<TopJob*, RunLog::Entry> m_open;
};
