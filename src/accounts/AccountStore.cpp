#include "accounts/AccountStore.h"

#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

using namespace Qt::StringLiterals;
using SqlUtil::exec;

AccountStore::AccountStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QList<AccountRecord> AccountStore::accounts() const
{
    QList<AccountRecord> list;
    // Uniqid is the rowid: its order is the order the rows were stored in.
    QSqlQuery query
        = exec(m_db, u"SELECT Uniqid, UserName, Password, remark, PasswordPlace FROM _Account ORDER BY Uniqid"_s);
    while (query.next()) {
        list.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), static_cast<SecretPlace>(query.value(4).toInt())});
    }
    return list;
}

qint64 AccountStore::insert(const AccountRecord& account)
{
    const QSqlQuery query
        = exec(m_db, u"INSERT INTO _Account (UserName, Password, remark, PasswordPlace) VALUES (?, ?, ?, ?)"_s,
               {account.userName, account.password, account.remark, static_cast<int>(account.place)});
    return query.lastInsertId().toLongLong();
}

void AccountStore::update(const AccountRecord& account)
{
    exec(m_db, u"UPDATE _Account SET UserName = ?, Password = ?, remark = ?, PasswordPlace = ? WHERE Uniqid = ?"_s,
         {account.userName, account.password, account.remark, static_cast<int>(account.place), account.uniqid});
}

void AccountStore::remove(const QList<qint64>& uniqids)
{
    StoreTransaction transaction(m_db);
    PreparedStatement statement(m_db, u"DELETE FROM _Account WHERE Uniqid = ?"_s);
    for (const qint64 uniqid : uniqids)
        statement.run({uniqid});
    if (transaction.isActive() && !transaction.commit())
        throw SqlUtil::SqlError{transaction.error(), QString()};
}

bool AccountStore::nameTaken(const QString& userName, qint64 exceptUniqid) const
{
    return SqlUtil::scalar(m_db, u"SELECT COUNT(*) FROM _Account WHERE UserName = ? AND Uniqid <> ?"_s,
                           {userName, exceptUniqid})
               .toInt()
        > 0;
}
