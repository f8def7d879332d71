#include "store/TADOMain.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"vornik-store-"_s + QString::number(++counter);
}

// SQLite keeps memory statistics behind one lock for the whole process, which every allocation of every
// connection takes: with a second connection reading beside the first, both would run at half speed.
// The setting only takes before the library's first use; later it is refused, which changes nothing.
void turnOffMemoryStatistics()
{
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(once);
}

constexpr QFileDevice::Permissions OwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder and every missing folder above it, readable by the owner only.
bool makeOwnerOnlyPath(const QString& folder)
{
    const QDir dir(folder);
    if (dir.exists())
        return true;
    const QString parent = QFileInfo(dir.absolutePath()).absolutePath();
    if (parent == dir.absolutePath() || !makeOwnerOnlyPath(parent))
        return false;
    return QDir().mkdir(dir.absolutePath(), OwnerOnlyFolder);
}

QString located(const QString& lead, const QString& storeFile, const QString& detail)
{
    return lead + u"\r\n"_s + QDir::toNativeSeparators(storeFile) + u"\r\n"_s + detail;
}

// Creates the folders and an empty file readable and writable by the owner only; SQLite gives its
// journal files the same permissions.
QString prepareNewFile(const QString& storeFile)
{
    const QFileInfo info(storeFile);
    if (!makeOwnerOnlyPath(info.absolutePath()))
        return u"无法创建数据文件夹: "_s + QDir::toNativeSeparators(info.absolutePath());
    QFile file(storeFile);
    if (!file.open(QIODevice::WriteOnly))
        return located(u"无法创建数据库文件:"_s, storeFile, file.errorString());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString();
}
} // namespace

TADOMain::TADOMain(Prompt& prompt, QString extraConnectOptions)
    : m_prompt(prompt)
    , m_extraConnectOptions(std::move(extraConnectOptions))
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
    turnOffMemoryStatistics();
    m_connectionName = nextConnectionName();
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    if (!m_db.isValid())
        return located(u"无法打开数据库文件:"_s, storeFile, m_db.lastError().text());
    m_db.setDatabaseName(storeFile);
    QString options = u"QSQLITE_BUSY_TIMEOUT=5000"_s;
    if (!m_extraConnectOptions.isEmpty())
        options += u';' + m_extraConnectOptions;
    m_db.setConnectOptions(options);
    if (!m_db.open())
        return located(u"无法打开数据库文件:"_s, storeFile, m_db.lastError().text());
    try {
        // The first statement also tells whether the file is a store at all.
        SqlUtil::exec(m_db, u"PRAGMA journal_mode=WAL"_s);
    } catch (const SqlUtil::SqlError& e) {
        m_db.close();
        return located(u"无法打开数据库文件:"_s, storeFile, e.message);
    }
    try {
        // SQLite opens a file it may not write read-only without a word; every later download would fail.
        // Writing the header's user version back unchanged tells.
        const int version = SqlUtil::scalar(m_db, u"PRAGMA user_version"_s).toInt();
        SqlUtil::exec(m_db, u"PRAGMA user_version = "_s + QString::number(version));
    } catch (const SqlUtil::SqlError& e) {
        m_db.close();
        return located(u"数据库文件不能写入(文件只读或被其他程序占用):"_s, storeFile, e.message);
    }
    try {
        if (StoreSchema::isEmpty(m_db))
            StoreSchema::createBaseTables(m_db);
    } catch (const SqlUtil::SqlError& e) {
        m_db.close();
        return located(u"无法创建数据库表:"_s, storeFile, e.message);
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
        m_prompt.error(located(u"数据库升级失败:"_s, storeFile, migration.error));
    return true;
}
