#include "store/SendJournal.h"

#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
// Each state as the store keeps it and as the history shows it.
struct StateName
{
    SendJournal::State state;
    QString stored;
    QString shown;
};

const QList<StateName>& stateNames()
{
    using State = SendJournal::State;
    static const QList<StateName> names = {
        {State::Sent, u"sent"_s, u"未确认"_s},         {State::Applied, u"applied"_s, u"成功"_s},
        {State::Refused, u"refused"_s, u"失败"_s},     {State::Lost, u"lost"_s, u"未送达"_s},
        {State::Unknown, u"unknown"_s, u"无法确认"_s},
    };
    return names;
}

const StateName& nameOf(SendJournal::State state)
{
    for (const StateName& name : stateNames()) {
        if (name.state == state)
            return name;
    }
    return stateNames().first();
}

SendJournal::State stateOf(const QString& stored)
{
    for (const StateName& name : stateNames()) {
        if (name.stored == stored)
            return name.state;
    }
    return SendJournal::State::Sent;
}

const QString EntryColumns = u"Uniqid, RunId, SentAt, Account, Kind, num_iid, sku_id, title, Params, Before, "
                             u"Intended, RowKey, State, Answer, SettledAt, UndoesEntry, ShopModified"_s;

SendJournal::Entry entryFrom(const QSqlQuery& q)
{
    SendJournal::Entry e;
    e.id = q.value(0).toLongLong();
    e.runId = q.value(1).toLongLong();
    e.sentAt = q.value(2).toString();
    e.account = q.value(3).toString();
    e.kind = q.value(4).toString();
    e.numIid = q.value(5).toString();
    e.skuId = q.value(6).toString();
    e.title = q.value(7).toString();
    e.params = q.value(8).toString();
    e.before = q.value(9).toString();
    e.intended = q.value(10).toString();
    e.rowKey = q.value(11).toLongLong();
    e.state = stateOf(q.value(12).toString());
    e.answer = q.value(13).toString();
    e.settledAt = q.value(14).toString();
    e.undoesEntry = q.value(15).toLongLong();
    e.shopModified = q.value(16).toString();
    return e;
}
} // namespace

SendJournal::SendJournal(QSqlDatabase db)
    : m_db(std::move(db))
{
}

qint64 SendJournal::beginRun(const QString& kind, const QString& account, const QString& startedAt, qint64 undoOf) const
{
    const QSqlQuery query
        = SqlUtil::exec(m_db, u"INSERT INTO _SendRun (StartedAt, Kind, Account, UndoOf) VALUES (?, ?, ?, ?)"_s,
                        {startedAt, kind, account, undoOf});
    return query.lastInsertId().toLongLong();
}

qint64 SendJournal::record(const Entry& e) const
{
    return recordAll({e}).value(0);
}

QList<qint64> SendJournal::recordAll(const QList<Entry>& entries) const
{
    // Outside any transaction of the caller's: committed by itself, before the request leaves.
    QList<qint64> ids;
    StoreTransaction::run(m_db, [&] {
        PreparedStatement insert(
            m_db,
            u"INSERT INTO _SendJournal (RunId, SentAt, Account, Kind, num_iid, sku_id, title, Params, Before, "
            u"Intended, RowKey, State, UndoesEntry, ShopModified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (const Entry& e : entries) {
            const QSqlQuery& query
                = insert.run({e.runId, e.sentAt, e.account, e.kind, e.numIid, e.skuId, e.title, e.params, e.before,
                              e.intended, e.rowKey, nameOf(State::Sent).stored, e.undoesEntry, e.shopModified});
            ids.append(query.lastInsertId().toLongLong());
        }
    });
    return ids;
}

void SendJournal::settle(qint64 id, State state, const QString& answer, const QString& when) const
{
    SqlUtil::exec(m_db, u"UPDATE _SendJournal SET State = ?, Answer = ?, SettledAt = ? WHERE Uniqid = ?"_s,
                  {nameOf(state).stored, answer, when, id});
}

QList<SendJournal::Entry> SendJournal::pending(const QString& account, const QStringList& kinds) const
{
    QList<Entry> list;
    QSqlQuery query = SqlUtil::exec(
        m_db, u"SELECT "_s + EntryColumns + u" FROM _SendJournal WHERE State = ? AND Account = ? ORDER BY Uniqid"_s,
        {nameOf(State::Sent).stored, account});
    while (query.next()) {
        Entry e = entryFrom(query);
        if (kinds.contains(e.kind))
            list.append(std::move(e));
    }
    return list;
}

QList<SendJournal::Entry> SendJournal::doubts(const QString& account) const
{
    QList<Entry> list;
    QSqlQuery query = SqlUtil::exec(
        m_db,
        u"SELECT "_s + EntryColumns
            + u" FROM _SendJournal WHERE State IN (?, ?) AND (? = '' OR Account = ?) "
              u"AND Kind IN (?, ?) ORDER BY Uniqid"_s,
        {nameOf(State::Sent).stored, nameOf(State::Unknown).stored, account, account, Stock, StockUndo});
    while (query.next()) {
        Entry e = entryFrom(query);
        if (isIncrement(e))
            list.append(std::move(e));
    }
    return list;
}

SendJournal::Entry SendJournal::entry(qint64 id) const
{
    QSqlQuery query = SqlUtil::exec(m_db, u"SELECT "_s + EntryColumns + u" FROM _SendJournal WHERE Uniqid = ?"_s, {id});
    return query.next() ? entryFrom(query) : Entry();
}

QList<SendJournal::Run> SendJournal::runs(int limit) const
{
    QList<Run> list;
    QSqlQuery query
        = SqlUtil::exec(m_db,
                        u"SELECT r.RunId, r.StartedAt, r.Kind, r.Account, r.UndoOf, COUNT(j.Uniqid), "
                        u"SUM(j.State = 'applied'), SUM(j.State = 'refused'), SUM(j.State IN ('sent', 'unknown')) "
                        u"FROM _SendRun r JOIN _SendJournal j ON j.RunId = r.RunId "
                        u"GROUP BY r.RunId ORDER BY r.RunId DESC LIMIT ?"_s,
                        {limit});
    while (query.next()) {
        Run run;
        run.id = query.value(0).toLongLong();
        run.startedAt = query.value(1).toString();
        run.kind = query.value(2).toString();
        run.account = query.value(3).toString();
        run.undoOf = query.value(4).toLongLong();
        run.sent = query.value(5).toInt();
        run.applied = query.value(6).toInt();
        run.refused = query.value(7).toInt();
        run.unknown = query.value(8).toInt();
        list.append(run);
    }
    return list;
}

QList<SendJournal::Entry> SendJournal::entries(qint64 runId) const
{
    QList<Entry> list;
    QSqlQuery query = SqlUtil::exec(
        m_db, u"SELECT "_s + EntryColumns + u" FROM _SendJournal WHERE RunId = ? ORDER BY Uniqid"_s, {runId});
    while (query.next())
        list.append(entryFrom(query));
    return list;
}

qint64 SendJournal::lastRun(const QString& kind, const QString& account) const
{
    // A run that sent nothing is no run of the history.
    return SqlUtil::scalar(m_db,
                           u"SELECT MAX(r.RunId) FROM _SendRun r WHERE r.Kind = ? AND r.Account = ? "
                           u"AND EXISTS (SELECT 1 FROM _SendJournal j WHERE j.RunId = r.RunId)"_s,
                           {kind, account})
        .toLongLong();
}

QString SendJournal::runAccount(qint64 runId) const
{
    return SqlUtil::scalar(m_db, u"SELECT Account FROM _SendRun WHERE RunId = ?"_s, {runId}).toString();
}

QList<SendJournal::Entry> SendJournal::toUndo(qint64 runId) const
{
    const QString applied = nameOf(State::Applied).stored;
    // An undo run of an older program took the whole run back without naming the entries.
    const bool undoneWhole = SqlUtil::scalar(m_db,
                                             u"SELECT 1 FROM _SendJournal j JOIN _SendRun r ON r.RunId = j.RunId "
                                             u"WHERE r.UndoOf = ? AND j.State = ? AND j.UndoesEntry = 0 LIMIT 1"_s,
                                             {runId, applied})
                                 .isValid();
    QList<Entry> list;
    if (undoneWhole)
        return list;
    // An entry whose undo is still in doubt is not undone again: the doubt is read back (or resolved) first.
    QSqlQuery query = SqlUtil::exec(
        m_db,
        u"SELECT "_s + EntryColumns
            + u" FROM _SendJournal WHERE RunId = ? AND State = ? AND Uniqid NOT IN "
              u"(SELECT UndoesEntry FROM _SendJournal WHERE State IN (?, ?, ?) AND UndoesEntry <> 0) ORDER BY Uniqid"_s,
        {runId, applied, applied, nameOf(State::Sent).stored, nameOf(State::Unknown).stored});
    while (query.next()) {
        Entry e = entryFrom(query);
        if (e.intended.toLongLong() != e.before.toLongLong())
            list.append(std::move(e));
    }
    return list;
}

bool SendJournal::hasUndo(qint64 runId) const
{
    return SqlUtil::scalar(m_db, u"SELECT 1 FROM _SendRun WHERE UndoOf = ? LIMIT 1"_s, {runId}).isValid();
}

void SendJournal::prune(const QString& startedBefore) const
{
    // What is still in doubt is read back before anything is sent again: it stays, with its run.
    const QString old = u"SELECT RunId FROM _SendRun WHERE StartedAt < ? AND RunId NOT IN "
                        u"(SELECT RunId FROM _SendJournal WHERE State IN (?, ?))"_s;
    const QVariantList values{startedBefore, nameOf(State::Sent).stored, nameOf(State::Unknown).stored};
    StoreTransaction::run(m_db, [&] {
        SqlUtil::exec(m_db, u"DELETE FROM _SendJournal WHERE RunId IN ("_s + old + u')', values);
        SqlUtil::exec(m_db, u"DELETE FROM _SendRun WHERE RunId IN ("_s + old + u')', values);
    });
}

bool SendJournal::isIncrement(const Entry& entry)
{
    return paramValue(entry.params, u"type"_s) == u"2"_s;
}

QString SendJournal::paramValue(const QString& params, const QString& name)
{
    const QString prefix = name + u'=';
    for (const QString& entry : params.section(u'?', 1).split(u'&')) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return QString();
}

QString SendJournal::stateText(State state)
{
    return nameOf(state).shown;
}
