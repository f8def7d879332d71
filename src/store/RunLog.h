#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The run log (同步日志): one entry per run of the sync plan and per download or upload the user starts -
// when it ran, what it did, how it ended and why, and the notices it sent. An entry is written when the run
// begins and completed when it ends, so that a run the program did not live to finish still shows (without an
// end). Table _SyncLog; every method throws SqlUtil::SqlError.
class RunLog
{
public:
    // How a run ended, as stored.
    enum class Ending {
        Running, // not ended yet (or the program ended first)
        Done,
        Failed, // an error answer, an unreadable answer, a store failure
        GaveUp, // the network failed and the retries gave up
        Banned, // a call limit longer than the run could wait
        GuardHeld, // the upload would have changed too much: nothing was sent
        DoubtHeld, // done, but SKUs were held by a doubt or passed by
        NeedsLogin, // the session expired or the app key was refused: the plan waits for a login
        Skipped, // the run could not start
        Cancelled,
    };

    struct Entry
    {
        qint64 id = 0;
        bool byPlan = false;
        QString account;
        QString what; // the jobs of the run, "下载源宝贝库存数据 → 上传最新库存"
        QString startedAt; // "yyyy/MM/dd HH:mm:ss"
        QString endedAt; // empty while running
        int items = 0; // items downloaded
        int skus = 0; // SKUs downloaded
        int sent = 0; // SKUs sent to the shop
        int applied = 0;
        int refused = 0;
        int held = 0; // held by a doubt, listed twice, or held back by the guard
        int banned = 0; // still to send when a call limit ended the run
        Ending ending = Ending::Running;
        QString reason; // why it ended so, as the user was told
        QStringList details; // what the run would have shown in boxes, line by line
        QStringList notices; // the notices sent, and what became of them
    };

    explicit RunLog(QSqlDatabase db);

    // Writes a new entry; returns its id.
    qint64 begin(const Entry& entry) const;
    // Writes every field of the entry with its id.
    void update(const Entry& entry) const;
    // Adds a line to the notices of an entry (a notice's outcome arrives after the run has ended).
    void appendNotice(qint64 id, const QString& line) const;
    // Adds a line to the details of an entry (what a job told as its run ended).
    void appendDetail(qint64 id, const QString& line) const;
    // The newest first.
    QList<Entry> entries(int limit = 1000) const;
    Entry entry(qint64 id) const;
    // The entries started from `from` up to before `to`, oldest first.
    QList<Entry> between(const QString& from, const QString& to) const;
    void remove(qint64 id) const;
    // Drops the entries started before the time.
    void prune(const QString& startedBefore) const;

    static QString endingText(Ending ending);
    // Whether the ending is one the seller should look at.
    static bool isTrouble(Ending ending);

private:
    // column: one of the two fixed line columns.
    void appendLine(const QString& column, qint64 id, const QString& line) const;

    QSqlDatabase m_db;
};
