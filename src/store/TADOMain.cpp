#include "store/TADOMain.h"

#include "app/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"vornik-store-"_s + QString::number(++counter);
}

// Creates the folder and an empty file readable and writable by the owner only; SQLite gives its
// journal files the same permissions.
QString prepareNewFile(const QString& storeFile)
{
    const QFileInfo info(storeFile);
    if (!QDir().mkpath(info.absolutePath()))
        return u"无法创建数据文件夹: "_s + QDir::toNativeSeparators(info.absolutePath());
    QFile file(storeFile);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString() + u": "_s + QDir::toNativeSeparators(storeFile);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString();
}
} // namespace

TADOMain::TADOMain(Prompt& prompt)
    : m_prompt(prompt)
    , m_params(QSqlDatabase())
{
}

TADOMain::~TADOMain()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        m_params = Params(QSqlDatabase());
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString TADOMain::openConnection(const QString& storeFile)
{
    if (!QFileInfo::exists(storeFile)) {
        const QString error = prepareNewFile(storeFile);
        if (!error.isEmpty())
            return error;
    }
    m_connectionName = nextConnectionName();
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    if (!m_db.isValid())
        return m_db.lastError().text();
    m_db.setDatabaseName(storeFile);
    m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!m_db.open())
        return m_db.lastError().text();
    try {
        // The first statement also tells whether the file is a store at all.
        SqlUtil::exec(m_db, u"PRAGMA journal_mode=WAL"_s);
        if (StoreSchema::isEmpty(m_db))
            StoreSchema::createBaseTables(m_db);
    } catch (const SqlUtil::SqlError& e) {
        m_db.close();
        return e.message;
    }
    m_params = Params(m_db);
    return QString();
}

bool TADOMain::DataModuleCreate(const QString& storeFile)
{
    const QString error = openConnection(storeFile);
    if (!error.isEmpty()) {
        m_prompt.error(error, Prompt::fatalTitle());
        return false;
    }
    const StoreSchema::MigrationResult migration = StoreSchema::migrate(m_db);
    m_hideNonUnique = migration.hideNonUniqueValue;
    if (!migration.ok)
        m_prompt.error(migration.error);
    return true;
}
