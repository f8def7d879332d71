#include "store/RunLog.h"

#include "store/SqlUtil.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
struct EndingName
{
    RunLog::Ending ending;
    QString stored;
    QString text;
};

const QList<EndingName>& endingNames()
{
    static const QList<EndingName> names = {
        {RunLog::Ending::Running, u"running"_s, u"未结束"_s},
        {RunLog::Ending::Done, u"done"_s, u"完成"_s},
        {RunLog::Ending::Failed, u"failed"_s, u"失败"_s},
        {RunLog::Ending::GaveUp, u"gave-up"_s, u"网络失败"_s},
        {RunLog::Ending::Banned, u"banned"_s, u"接口调用超限"_s},
        {RunLog::Ending::GuardHeld, u"guard-held"_s, u"已暂停上传(变化过大)"_s},
        {RunLog::Ending::DoubtHeld, u"doubt-held"_s, u"完成,部分SKU未上传"_s},
        {RunLog::Ending::NeedsLogin, u"needs-login"_s, u"需要登录"_s},
        {RunLog::Ending::Skipped, u"skipped"_s, u"未执行"_s},
        {RunLog::Ending::Cancelled, u"cancelled"_s, u"已取消"_s},
    };
    return names;
}

QString storedOf(RunLog::Ending ending)
{
    for (const EndingName& name : endingNames()) {
        if (name.ending == ending)
            return name.stored;
    }
    return QString();
}

RunLog::Ending endingOf(const QString& stored)
{
    for (const EndingName& name : endingNames()) {
        if (name.stored == stored)
            return name.ending;
    }
    return RunLog::Ending::Running;
}

// Lines are kept one per line; a line of their own never holds a line break.
QString joined(const QStringList& lines)
{
    QStringList flat;
    for (const QString& line : lines)
        flat << QString(line).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ');
    return flat.join(u'\n');
}

QStringList split(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

const QString Columns = u"Uniqid, ByPlan, Account, What, StartedAt, EndedAt, Items, Skus, Sent, Applied, Refused, "
                        u"Held, Banned, Ending, Reason, Details, Notices"_s;

QVariantList valuesOf(const RunLog::Entry& e)
{
    return {e.byPlan ? 1 : 0,
            e.account,
            e.what,
            e.startedAt,
            e.endedAt,
            e.items,
            e.skus,
            e.sent,
            e.applied,
            e.refused,
            e.held,
            e.banned,
            storedOf(e.ending),
            e.reason,
            joined(e.details),
            joined(e.notices)};
}

RunLog::Entry readEntry(const QSqlQuery& q)
{
    RunLog::Entry e;
    e.id = q.value(0).toLongLong();
    e.byPlan = q.value(1).toInt() == 1;
    e.account = q.value(2).toString();
    e.what = q.value(3).toString();
    e.startedAt = q.value(4).toString();
    e.endedAt = q.value(5).toString();
    e.items = q.value(6).toInt();
    e.skus = q.value(7).toInt();
    e.sent = q.value(8).toInt();
    e.applied = q.value(9).toInt();
    e.refused = q.value(10).toInt();
    e.held = q.value(11).toInt();
    e.banned = q.value(12).toInt();
    e.ending = endingOf(q.value(13).toString());
    e.reason = q.value(14).toString();
    e.details = split(q.value(15).toString());
    e.notices = split(q.value(16).toString());
    return e;
}
} // namespace

RunLog::RunLog(QSqlDatabase db)
    : m_db(std::move(db))
{
}

qint64 RunLog::begin(const Entry& entry) const
{
    const QSqlQuery q = SqlUtil::exec(m_db,
                                      u"INSERT INTO _SyncLog (ByPlan, Account, What, StartedAt, EndedAt, Items, Skus, "
                                      u"Sent, Applied, Refused, Held, Banned, Ending, Reason, Details, Notices) "
                                      u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                      valuesOf(entry));
    return q.lastInsertId().toLongLong();
}

void RunLog::update(const Entry& entry) const
{
    QVariantList values = valuesOf(entry);
    values << entry.id;
    SqlUtil::exec(m_db,
                  u"UPDATE _SyncLog SET ByPlan = ?, Account = ?, What = ?, StartedAt = ?, EndedAt = ?, Items = ?, "
                  u"Skus = ?, Sent = ?, Applied = ?, Refused = ?, Held = ?, Banned = ?, Ending = ?, Reason = ?, "
                  u"Details = ?, Notices = ? WHERE Uniqid = ?"_s,
                  values);
}

void RunLog::appendNotice(qint64 id, const QString& line) const
{
    appendLine(u"Notices"_s, id, line);
}

void RunLog::appendDetail(qint64 id, const QString& line) const
{
    appendLine(u"Details"_s, id, line);
}

void RunLog::appendLine(const QString& column, qint64 id, const QString& line) const
{
    const QString flat = joined({line});
    SqlUtil::exec(m_db,
                  u"UPDATE _SyncLog SET "_s + column + u" = CASE WHEN "_s + column + u" = '' THEN ? ELSE "_s + column
                      + u" || char(10) || ? END WHERE Uniqid = ?"_s,
                  {flat, flat, id});
}

QList<RunLog::Entry> RunLog::entries(int limit) const
{
    QList<Entry> list;
    QSqlQuery q
        = SqlUtil::exec(m_db, u"SELECT "_s + Columns + u" FROM _SyncLog ORDER BY Uniqid DESC LIMIT ?"_s, {limit}, true);
    while (q.next())
        list.append(readEntry(q));
    return list;
}

RunLog::Entry RunLog::entry(qint64 id) const
{
    QSqlQuery q = SqlUtil::exec(m_db, u"SELECT "_s + Columns + u" FROM _SyncLog WHERE Uniqid = ?"_s, {id});
    return q.next() ? readEntry(q) : Entry();
}

QList<RunLog::Entry> RunLog::between(const QString& from, const QString& to) const
{
    QList<Entry> list;
    QSqlQuery q = SqlUtil::exec(
        m_db, u"SELECT "_s + Columns + u" FROM _SyncLog WHERE StartedAt >= ? AND StartedAt < ? ORDER BY Uniqid"_s,
        {from, to}, true);
    while (q.next())
        list.append(readEntry(q));
    return list;
}

void RunLog::remove(qint64 id) const
{
    SqlUtil::exec(m_db, u"DELETE FROM _SyncLog WHERE Uniqid = ?"_s, {id});
}

void RunLog::prune(const QString& startedBefore) const
{
    SqlUtil::exec(m_db, u"DELETE FROM _SyncLog WHERE StartedAt < ?"_s, {startedBefore});
}

QString RunLog::endingText(Ending ending)
{
    for (const EndingName& name : endingNames()) {
        if (name.ending == ending)
            return name.text;
    }
    return QString();
}

bool RunLog::isTrouble(Ending ending)
{
    return ending != Ending::Done && ending != Ending::Running && ending != Ending::Cancelled;
}
