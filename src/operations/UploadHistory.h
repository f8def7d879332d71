#pragma once

#include "store/SendJournal.h"

#include <QList>
#include <QObject>

class AppContext;
class ReportListModel;

// "上传记录" apart from its window: the runs of the send journal, newest first, and the requests of the run
// chosen, each with what became of it; and which run the stock upload's undo may take back.
class UploadHistory : public QObject
{
    Q_OBJECT

public:
    explicit UploadHistory(AppContext& ctx, QObject* parent = nullptr);

    ReportListModel* runs() const { return m_runs; }
    ReportListModel* entries() const { return m_entries; }

    // Reads the runs again; the rows of the first run show. Store failures are shown.
    void load();
    // The requests of the run in that row of the runs list.
    void showRun(int row);
    // The run in that row of the runs list; 0 for none.
    qint64 runAt(int row) const;
    // The run may be undone: the newest stock upload of its account, with changes the shop took that no undo
    // has taken back yet (whose account is logged in the undo checks itself, and says so).
    bool canUndo(int row) const;

    // The entry in that row of the entries list is an increment in doubt, which the user may resolve.
    bool canResolve(int row) const;
    // The user's word on an increment in doubt, after a question: it took effect in the shop (never sent
    // again, the row leaves the incremental upload), or it did not (the next upload sends it). False when not
    // asked or not answered Yes, or the store failed (shown).
    bool resolve(int row, bool applied);
    static QString resolveQuestion(const SendJournal::Entry& entry, bool applied);

    // Drops the runs older than the days the setting keeps them (90 unless changed; the setting is created
    // with that value). At start; a store failure is shown.
    static void pruneOld(AppContext& ctx);

    // The words of the list: kinds of run and results.
    static QString kindText(const QString& kind);
    static QString resultText(const SendJournal::Entry& entry);

private:
    AppContext& m_ctx;
    ReportListModel* m_runs;
    ReportListModel* m_entries;
    QList<SendJournal::Run> m_shown;
    QList<SendJournal::Entry> m_shownEntries;
    qint64 m_shownRun = 0;
};
