#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The store's tables, indexes and the guarded steps that bring an older store up to date.
namespace StoreSchema {

struct IndexDef
{
    QString name;
    QString table;
    QString columns;
};

// IX_Source_01..08, IX_Object_01..08, IX_Source_Tmp_01, IX_Object_Tmp_01 in creation order.
const QList<IndexDef>& indexes();
const IndexDef* findIndex(const QString& name);
// Creates the index unless one of that name exists; throws SqlUtil::SqlError.
void ensureIndex(const QSqlDatabase& db, const IndexDef& index);

// Whether the store holds no table at all (a new or empty file).
bool isEmpty(const QSqlDatabase& db);

// Creates the base tables in their oldest shape with the rows every delivered store holds, in one
// transaction. Throws SqlUtil::SqlError.
void createBaseTables(const QSqlDatabase& db);

struct MigrationResult
{
    bool ok = true;
    QString error; // the failing step's message
    int hideNonUniqueValue = 0; // value of NM 200 read by its step
    // Stored item ids that held more than digits: cut to their digits, or dropped (no digits, or a duplicate).
    int mendedItemIds = 0;
    int droppedItemIds = 0;
};

// Runs every migration step in order; each one tests before it acts, so a store interrupted half-way is
// completed by the next run. The first failing step ends the run.
MigrationResult migrate(const QSqlDatabase& db);

} // namespace StoreSchema
