#pragma once

#include "store/Params.h"
#include "store/StoreSchema.h"

#include <QSqlDatabase>
#include <QString>

class Prompt;

// The data module: owns the one store connection for the whole run. Opening creates a missing store
// file with the base tables and then brings the schema up to date.
class TADOMain
{
public:
    // extraConnectOptions are added to the driver's options (tests open a store read-only with
    // "QSQLITE_OPEN_READONLY" to stand for a file the user may not write).
    explicit TADOMain(Prompt& prompt, QString extraConnectOptions = QString());
    ~TADOMain();
    TADOMain(const TADOMain&) = delete;
    TADOMain& operator=(const TADOMain&) = delete;

    // Opens storeFile and migrates it. A store that cannot be opened or written is reported under "错误"
    // with its path and false is returned: the program ends. A failing migration step is reported, the
    // remaining steps are skipped, and true is still returned: the main window opens.
    bool DataModuleCreate(const QString& storeFile);

    bool isOpen() const { return m_db.isValid() && m_db.isOpen(); }
    QSqlDatabase db() const { return m_db; }
    const Params& params() const { return m_params; }
    // NM 200 as read by the migration: the initial state of "不显示不是唯一关联值的宝贝".
    int hideNonUniqueValue() const { return m_hideNonUnique; }
    // What the start that mended item ids stored before addresses were checked says (once: the next start
    // finds none to mend).
    static QString itemIdsMendedText(int mended, int dropped);

    // Creates the store's folder (and the folders above it) readable by the owner only; the error text,
    // or empty.
    static QString makeDataFolder(const QString& storeFile);
    // The start-up message naming the store's files and folder the program may not write.
    static QString readOnlyMessage(const QStringList& files);

private:
    QString openConnection(const QString& storeFile);
    QString prepareSchema(const QString& storeFile, StoreSchema::MigrationResult& migration);

    Prompt& m_prompt;
    QString m_extraConnectOptions;
    QString m_connectionName;
    QSqlDatabase m_db;
    Params m_params;
    int m_hideNonUnique = 0;
};
