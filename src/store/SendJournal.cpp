#include "store/SendJournal.h"

#include "store/SqlUtil.h"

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
        {State::Sent, u"sent"_s, u"未确认"_s},       {State::Applied, u"applied"_s, u"成功"_s},
        {State::Refused, u"refused"_s, u"失败"_s},   {State::Lost, u"lost"_s, u"未送达"_s},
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
                             u"Intended, RowKey, State, Answer, SettledAt"_s;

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
    return e;
}
} // namespace

SendJournal::SendJournal(QSqlDatabase db)
    : m_db(std::move(db))
{
}

qint64 SendJournal::beginRun(const QString& kind, const QString& account, const QString& startedAt,
                             qint64 undoOf) const
{
    const QSqlQuery query = SqlUtil::exec(
        m_db, u"INSERT INTO _SendRun (StartedAt, Kind, Account, UndoOf) VALUES (?, ?, ?, ?)"_s,
        {startedAt, kind, account, undoOf});
    return query.lastInsertId().toLongLong();
}

qint64 SendJournal::record(const Entry& e) const
{
    // Outside any transaction of the caller's: committed by itself, before the request leaves.
    const QSqlQuery query = SqlUtil::exec(
        m_db,
        u"INSERT INTO _SendJournal (RunId, SentAt, Account, Kind, num_iid, sku_id, title, Params, Before, Intended, "
        u"RowKey, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {e.runId, e.sentAt, e.account, e.kind, e.numIid, e.skuId, e.title, e.params, e.before, e.intended, e.rowKey,
         nameOf(State::Sent).stored});
    return query.lastInsertId().toLongLong();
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

QList<SendJournal::Run> SendJournal::runs(int limit) const
{
    QList<Run> list;
    QSqlQuery query = SqlUtil::exec(
        m_db,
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

void SendJournal::prune(const QString& startedBefore) const
{
    SqlUtil::exec(m_db,
                  u"DELETE FROM _SendJournal WHERE RunId IN (SELECT RunId FROM _SendRun WHERE StartedAt < ?)"_s,
                  {startedBefore});
    SqlUtil::exec(m_db, u"DELETE FROM _SendRun WHERE StartedAt < ?"_s, {startedBefore});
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
