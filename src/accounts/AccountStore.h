#pragma once

#include "common/SecretPlace.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One shop account, an _Account row. password is the stored (enciphered) form, or while the password is in the
// system keychain the token of its entry there.
struct AccountRecord
{
    qint64 uniqid = 0; // 0: an account not stored yet
    QString userName;
    QString password;
    QString remark;
    SecretPlace place = SecretPlace::Enciphered;
};

// The _Account table. Every value is a bound parameter; failures throw SqlUtil::SqlError.
class AccountStore
{
public:
    explicit AccountStore(QSqlDatabase db);

    // Every account in store order.
    QList<AccountRecord> accounts() const;
    // Returns the new row's Uniqid.
    qint64 insert(const AccountRecord& account);
    // Rewrites user name, password, its place and remark of the row with account.uniqid.
    void update(const AccountRecord& account);
    void remove(const QList<qint64>& uniqids);
    // Whether a row other than exceptUniqid carries that user name (compared without regard to ASCII case,
    // as the column's collation does).
    bool nameTaken(const QString& userName, qint64 exceptUniqid = 0) const;

private:
    QSqlDatabase m_db;
};
