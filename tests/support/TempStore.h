#pragma once

#include "common/AppPaths.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A data folder in a temporary directory, removed at the end of the test.
class TempStore
{
public:
    TempStore();

    bool isValid() const { return m_dir.isValid(); }
    AppPaths paths() const { return AppPaths::forDataFolder(m_dir.path()); }
    QString storeFile() const { return paths().storeFile(); }

    // Everything the schema holds, as text lines: tables with their SQL, indexes, and the rows of the
    // settings, app key and group tables. Two equal dumps mean an unchanged store.
    static QString dumpSchemaAndRows(const QSqlDatabase& db);

private:
    QTemporaryDir m_dir;
};
