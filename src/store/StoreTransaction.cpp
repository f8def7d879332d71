/*
 * Begins, commits and rolls back one store transaction, nesting it as a named savepoint when the
 * connection already has one open. The constructor chooses between a savepoint, BEGIN IMMEDIATE
 * and the driver's own transaction; commit, or else the destructor, ends whichever was begun, and
 * the failing statement's text is kept in m_error.
 */
#include "store/StoreTransaction.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
bool inTransaction(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Only a SQLite handle can be asked; with any other driver the connection counts as having no
    // open transaction.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    return connection && sqlite3_get_autocommit(connection) == 0;
}

QString nextSavepoint()
{
    // One counter for the process keeps nested names distinct: a second nesting gets
    // vornik_savepoint_2.
    static std::atomic<int> counter{0};
    return u"vornik_savepoint_"_s + QString::number(++counter);
}
} // namespace

StoreTransaction::StoreTransaction(const QSqlDatabase& db, Begin begin)
    : m_db(db)
{
    if (inTransaction(m_db)) {
        m_savepoint = nextSavepoint();
        m_active = execute(u"SAVEPOINT "_s + m_savepoint);
    } else if (begin == Begin::Immediate) {
        m_active = execute(u"BEGIN IMMEDIATE"_s);
    } else {
        m_active = m_db.transaction();
        if (!m_active)
            m_error = m_db.lastError().text();
    }
}

StoreTransaction::~StoreTransaction()
{
    if (m_active)
        rollback();
}

bool StoreTransaction::execute(const QString& sql)
{
    QSqlQuery query(m_db);
    if (query.exec(sql))
        return true;
    m_error = query.lastError().text();
    return false;
}

void StoreTransaction::rollback()
{
    m_active = false;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
        return;
    }
    // ROLLBACK TO undoes the savepoint's work but leaves it open, so RELEASE must follow to close
    // it.
    execute(u"ROLLBACK TO "_s + m_savepoint);
    execute(u"RELEASE "_s + m_savepoint);
}

bool StoreTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_savepoint.isEmpty()) {
        if (execute(u"RELEASE "_s + m_savepoint)) {
            m_active = false;
            return true;
        }
        rollback();
        return false;
    }
    // Cleared before committing, so the destructor does not roll back again after a failed commit.
    m_active = false;
    if (m_db.commit())
        return true;
    m_error = m_db.lastError().text();
    m_db.rollback();
    return false;
}
