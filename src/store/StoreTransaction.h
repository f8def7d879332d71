#pragma once

#include <QSqlDatabase>
#include <QString>

// One store transaction: begun on construction, rolled back on destruction unless committed.
class StoreTransaction
{
public:
    explicit StoreTransaction(const QSqlDatabase& db);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};
