#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The rows of a download collected beside the table they will replace, in a temporary table of the
// connection, so that a download that fails, gives up or is cancelled leaves the last complete one (and
// its update time) in place. Every method throws SqlUtil::SqlError.
class StagedRows
{
public:
    // columns: the columns the download writes; the table's other columns take their defaults.
    StagedRows(QSqlDatabase db, QString table, QStringList columns);

    // An empty staging table.
    void begin();
    // The staging table's name, for statements that adjust the staged rows.
    QString stage() const;
    // An insert of one row of the columns, in their order.
    QString insertSql() const;
    // Deletes the table's rows that match where (all rows when it is empty) and copies the staged rows in.
    // Run it inside the transaction that also stores the download's time.
    void replace(const QString& where = QString(), const QVariantList& values = {}) const;
    // Empties the staging table; failures are ignored (the next begin() empties it again).
    void discard() const noexcept;

private:
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
};
