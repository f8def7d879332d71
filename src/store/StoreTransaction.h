#pragma once

#include "store/SqlUtil.h"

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

    // Runs work in one transaction: committed when work returns, rolled back when it throws. Throws
    // SqlUtil::SqlError when the transaction cannot begin or commit.
    template<typename Work>
    static void run(const QSqlDatabase& db, Work&& work)
    {
        StoreTransaction transaction(db);
        if (!transaction.isActive())
            throw SqlUtil::SqlError(transaction.error(), QStringLiteral("BEGIN"));
        work();
        if (!transaction.commit())
            throw SqlUtil::SqlError(transaction.error(), QStringLiteral("COMMIT"));
    }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};
