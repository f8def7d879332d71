#pragma once

#include "store/SqlUtil.h"

#include <QSqlDatabase>
#include <QString>

// One store transaction: begun on construction, rolled back on destruction unless committed. Begun while
// another transaction of the connection is open, it is a savepoint within that one: its commit keeps its
// work for the outer transaction to commit, its rollback undoes its own work only.
class StoreTransaction
{
public:
    enum class Begin {
        Deferred, // takes the write lock at its first write
        Immediate, // takes the write lock at once (waiting for another connection's write to end)
    };

    explicit StoreTransaction(const QSqlDatabase& db, Begin begin = Begin::Deferred);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    QString error() const { return m_error; }

    // Runs work in one transaction: committed when work returns, rolled back when it throws. Throws
    // SqlUtil::SqlError when the transaction cannot begin or commit.
    template<typename Work>
    static void run(const QSqlDatabase& db, Work&& work, Begin begin = Begin::Deferred)
    {
        StoreTransaction transaction(db, begin);
        if (!transaction.isActive())
            throw SqlUtil::SqlError(transaction.error(), QStringLiteral("BEGIN"));
        work();
        if (!transaction.commit())
            throw SqlUtil::SqlError(transaction.error(), QStringLiteral("COMMIT"));
    }

private:
    void rollback();
    bool execute(const QString& sql);

    QSqlDatabase m_db;
    bool m_active = false;
    QString m_savepoint; // empty: the outermost transaction
    QString m_error;
};
