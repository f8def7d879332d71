#pragma once

#include "top/TopJob.h"

#include "common/ReportListModel.h"
#include "store/SendJournal.h"

// A job over the checked rows of a list (the target list, the warehouse list), one request a row: each
// step takes the first checked row (GetUploadIndex), so a row checked by hand while the job runs is picked
// up, and the percentage is counted against the rows checked when the job started. The row a request was
// sent for is found again by its key, also after the list was loaded anew.
//
// Each request changes the shop, so each is written to the send journal before it leaves (the run begins
// with its first request) and settled by its answer in the transaction that writes the row's store change.
class RowJob : public TopJob
{
    Q_OBJECT

public:
    RowJob(AppContext& ctx, ReportListModel& list, Settings settings, QObject* parent = nullptr);

    // On the target panel without a retry: a transport failure ends the job with the network message.
    static Settings withoutRetry(AppContext& ctx, const QString& name);

    // The position of the first checked row of the list, -1 when none is checked.
    int GetUploadIndex() const;

    // The row whose request is next or on its way, and its key.
    int JobRow = -1;
    qint64 JobRowKey = 0;
    // Rows checked when the job started.
    int JobTotal = 0;

protected:
    // Shop changes write the own shop's rows (on sale or in the warehouse) and the send journal.
    StoreWrites::Tables writesWhileRunning() const override
    {
        return StoreWrites::TargetRows | StoreWrites::Inventory | StoreWrites::Other;
    }
    // The warning when no row is checked (not shown while the sync plan runs); empty for none.
    virtual QString nothingCheckedWarning() const = 0;
    // No row was checked: after the warning.
    virtual void nothingChecked() { }
    // The question before the job starts; empty for none.
    virtual QString startQuestion() const = 0;
    // After the question, before the rows are taken: the job may uncheck rows it cannot send.
    virtual void beforeRowsTaken() { }
    // "正在...(0%)": the first caption follows the shop of the first row.
    virtual QString firstProgressCaption() const = 0;
    // The call for a row, as it is about to leave.
    virtual TopCall callForRow(const ListRow& row) = 0;
    // A checked row this run does not send (the walk passes it by, and it stays checked).
    virtual bool isHeld(const ListRow& row) const
    {
        Q_UNUSED(row);
        return false;
    }

    // The send journal: the request is written before it leaves (from callForRow()). entry names the item,
    // the SKU, the title, the row's key, the value before as the store knows it and the value the request
    // means to leave in the shop; the run, the time, the account, the kind and the call's entries are added.
    // A request that changes several SKUs writes one entry for each, in the order of the call, in one store
    // transaction (journalCall).
    void journalSend(const QString& kind, const TopCall& call, SendJournal::Entry entry);
    void journalCall(const QString& kind, const TopCall& call, QList<SendJournal::Entry> entries);
    // Settles the request on its way (each of its entries); inside the store transaction of its rows' change.
    void journalSettle(SendJournal::State state, const QString& answer);
    // Settles one entry of the request on its way, by its place in the call.
    void journalSettleEntry(int index, SendJournal::State state, const QString& answer);
    SendJournal journal() const;
    void refusedByShop(const QString& reason) override;
    ReportListModel& list() const { return m_list; }
    // The JobRow row where the list shows it now, -1 when the list no longer shows it.
    int jobRowNow() const;
    // The row of this key where the list shows it now, -1 when none.
    int rowOfKey(qint64 key) const;
    // The caption and check mark of a shown row: the list's own change.
    void uncheck(int row);

    bool loadJobList() override;
    void clearJobList() override;
    int remaining() const override;
    TopCall headCall() override;
    void dropHead() override;
    int percentDone() const override;
    QString startCaption() const override;

    // The send journal's run of this job run; 0 until its first request.
    qint64 journalRun() const { return m_runId; }

private:
    void takeFirstChecked();

    ReportListModel& m_list;
    qint64 m_runId = 0; // the journal's run, begun with the first request
    QList<qint64> m_entries; // the journal entries of the request on its way (0: settled)
    // The JobRow row as it was taken, for a request sent again after the list was loaded anew.
    ListRow m_jobRowTaken;
};
