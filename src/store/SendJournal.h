#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The send journal: every request that changes the shop is written here before it leaves, in its own
// committed transaction, and settled by its answer in the transaction that updates the store. An entry
// whose answer never came (lost on the way, cancelled, given up, the program killed) stays "sent" until a
// later run reads the shop and settles it. Runs group the entries of one job run; the upload history reads
// both. Tables _SendRun and _SendJournal; every method throws SqlUtil::SqlError.
class SendJournal
{
public:
    // What became of a request.
    enum class State {
        Sent, // it left; no answer has settled it yet
        Applied, // the shop took it (by its answer, or found so when the shop was read)
        Refused, // the shop answered an error: nothing changed
        Lost, // the shop was read and showed it never arrived
        Unknown, // the shop was read and showed neither the value before nor the one intended
    };

    // The kinds of request, as stored.
    static inline const QString Stock = QStringLiteral("stock");
    static inline const QString StockUndo = QStringLiteral("stock-undo");
    static inline const QString Price = QStringLiteral("price");
    static inline const QString Listing = QStringLiteral("listing");
    static inline const QString Delisting = QStringLiteral("delisting");
    static inline const QString PlannedTime = QStringLiteral("planned-time");
    static inline const QString ListNow = QStringLiteral("list-now");

    struct Entry
    {
        qint64 id = 0;
        qint64 runId = 0;
        QString sentAt; // "yyyy/MM/dd HH:mm:ss"
        QString account;
        QString kind;
        QString numIid;
        QString skuId; // empty: the item itself
        QString title;
        QString params; // the request's own entries, "name=value&..."
        QString before; // the value as the store knew it before
        QString intended; // the value the request means to leave in the shop
        qint64 rowKey = 0; // the store row it was sent for (TB_Object, TB_Object_Inventory)
        qint64 undoesEntry = 0; // an undo's entry: the upload's entry it takes back
        // A quantity update's: when the shop said the item last changed, read right before it left (empty when
        // that could not tell a change of ours apart).
        QString shopModified;
        State state = State::Sent;
        QString answer; // what the shop answered, or what reading it found
        QString settledAt;
    };

    struct Run
    {
        qint64 id = 0;
        QString startedAt;
        QString kind;
        QString account;
        qint64 undoOf = 0; // the run an undo run takes back
        int sent = 0; // requests that left
        int applied = 0;
        int refused = 0;
        int unknown = 0; // still sent, or unknown after reading the shop
    };

    explicit SendJournal(QSqlDatabase db);

    // A new run; its entries follow.
    qint64 beginRun(const QString& kind, const QString& account, const QString& startedAt, qint64 undoOf = 0) const;
    // Writes the entry as sent and commits it; returns its id.
    qint64 record(const Entry& entry) const;
    // Writes the entries of one request as sent, in one committed transaction; their ids in order.
    QList<qint64> recordAll(const QList<Entry>& entries) const;
    // Settles an entry; run it inside the transaction that updates the store.
    void settle(qint64 id, State state, const QString& answer, const QString& when) const;

    // The entries of the account still sent, of the given kinds, oldest first.
    QList<Entry> pending(const QString& account, const QStringList& kinds) const;
    // The quantity increments of the account whose outcome is in doubt: still sent, or unknown after the shop
    // was read. Each keeps the store row it was sent for out of every incremental send until that row is
    // downloaded anew (a new row) or the user resolves the doubt. Oldest first; an empty account: every account's.
    QList<Entry> doubts(const QString& account) const;
    // An entry by its id; id 0 when there is none.
    Entry entry(qint64 id) const;
    // The newest runs first.
    QList<Run> runs(int limit = 500) const;
    QList<Entry> entries(qint64 runId) const;
    // The newest run of a kind for an account; 0 when there is none.
    qint64 lastRun(const QString& kind, const QString& account) const;
    QString runAccount(qint64 runId) const;
    // What is left to undo of a stock run: its entries the shop took that changed a quantity and that no undo
    // has taken back yet (an undo entry applied for each, or an undo run from before undo entries named theirs)
    // or may have (an undo entry in doubt).
    QList<Entry> toUndo(qint64 runId) const;
    // Some undo run takes the run back, in part or in whole.
    bool hasUndo(qint64 runId) const;
    // Drops the runs started before the time, with their entries; a run with an entry still in doubt (sent
    // or unknown) stays.
    void prune(const QString& startedBefore) const;

    static QString stateText(State state);
    // Whether an entry stands for a quantity increment (type=2 of a quantity update).
    static bool isIncrement(const Entry& entry);
    static bool isInDoubt(State state) { return state == State::Sent || state == State::Unknown; }
    // One entry's value out of a call kept as "method?name=value&..."; empty when it has none.
    static QString paramValue(const QString& params, const QString& name);

private:
    QSqlDatabase m_db;
};
