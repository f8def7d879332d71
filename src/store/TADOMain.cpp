#include "store/TADOMain.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreSchema.h"
#include "store/StoreTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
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
    // Another start may have made it meanwhile.
    return QDir().mkdir(dir.absolutePath(), OwnerOnlyFolder) || dir.exists();
}

QString located(const QString& lead, const QString& storeFile, const QString& detail)
{
    return lead + u"\r\n"_s + QDir::toNativeSeparators(storeFile) + u"\r\n"_s + detail;
}

// Creates the folders and an empty file readable and writable by the owner only; SQLite gives its
// journal files the same permissions. A file another start created meanwhile is left as it is.
QString prepareNewFile(const QString& storeFile)
{
    const QString error = TADOMain::makeDataFolder(storeFile);
    if (!error.isEmpty())
        return error;
    QFile file(storeFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(storeFile))
            return QString();
        return located(u"无法创建数据库文件:"_s, storeFile, file.errorString());
    }
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString();
}

// The store's files and its folder that the program may not write. SQLite would open such a store
// read-only without a word (or fail on its hidden -wal/-shm companions later), so they are named before.
// A file whose owner may not write it counts too: that is what the user sees and mends (and an
// administrator's account, which may write anyway, is no reason to keep such a store).
QStringList readOnlyFiles(const QString& storeFile)
{
    const auto writable = [](const QFileInfo& info) {
        return info.permission(QFileDevice::WriteUser) && info.permission(QFileDevice::WriteOwner);
    };
    QStringList blocking;
    const QFileInfo folder(QFileInfo(storeFile).absolutePath());
    if (!writable(folder))
        blocking << QDir::toNativeSeparators(folder.absoluteFilePath());
    for (const QString& name : QStringList{storeFile, storeFile + u"-wal"_s, storeFile + u"-shm"_s}) {
        const QFileInfo file(name);
        if (file.exists() && !writable(file))
            blocking << QDir::toNativeSeparators(file.absoluteFilePath());
    }
    return blocking;
}

// Switches the store to write-ahead logging; the error text, or empty. The switch needs the file to
// itself for a moment, and SQLite does not wait for that: while another start (or a copy of the store
// being read) holds it, the switch is tried again for a few seconds.
QString switchToWal(const QSqlDatabase& db)
{
    constexpr int Attempts = 100;
    constexpr int PauseMs = 50;
    const QString sqliteBusy = QString::number(SQLITE_BUSY);
    for (int attempt = 1;; ++attempt) {
        QSqlQuery query(db);
        if (query.exec(u"PRAGMA journal_mode=WAL"_s))
            return QString();
        const QSqlError error = query.lastError();
        if (error.nativeErrorCode() != sqliteBusy || attempt == Attempts)
            return error.text();
        QThread::msleep(PauseMs);
    }
}

} // namespace

QString TADOMain::makeDataFolder(const QString& storeFile)
{
    const QFileInfo info(storeFile);
    if (!makeOwnerOnlyPath(info.absolutePath()))
        return u"无法创建数据文件夹: "_s + QDir::toNativeSeparators(info.absolutePath());
    return QString();
}

QString TADOMain::readOnlyMessage(const QStringList& files)
{
    return u"数据库文件不能写入,以下文件或文件夹是只读的:\r\n"_s + files.join(u"\r\n"_s)
        + u"\r\n请允许写入后重新启动程序."_s;
}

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
    const QStringList blocking = readOnlyFiles(storeFile);
    if (!blocking.isEmpty())
        return readOnlyMessage(blocking);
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
    // The first statement also tells whether the file is a store at all.
    const QString walError = switchToWal(m_db);
    if (!walError.isEmpty()) {
        m_db.close();
        return located(u"无法打开数据库文件:"_s, storeFile, walError);
    }
    // What is deleted or overwritten (an erased password among it) is overwritten with zeros, not left
    // readable in the file's free space. Qt's own SQLite on Windows is built with this off.
    QSqlQuery(m_db).exec(u"PRAGMA secure_delete = ON"_s);
    try {
        // SQLite opens a file it may not write read-only without a word; every later download would fail.
        // Writing the header's user version back unchanged tells.
        const int version = SqlUtil::scalar(m_db, u"PRAGMA user_version"_s).toInt();
        SqlUtil::exec(m_db, u"PRAGMA user_version = "_s + QString::number(version));
    } catch (const SqlUtil::SqlError& e) {
        m_db.close();
        return located(u"数据库文件不能写入(文件只读或被其他程序占用):"_s, storeFile, e.message);
    }
    return QString();
}

QString TADOMain::itemIdsMendedText(int mended, int dropped)
{
    QStringList lines;
    if (mended > 0)
        lines << u"商品列表中有 %1 个商品ID带有网址中的多余字符(如\"123&spm=...\"),已改为其中的数字."_s.arg(mended);
    if (dropped > 0)
        lines << u"商品列表中有 %1 个无效的商品ID(不是以数字ID开头,或修正后与已有商品重复),已删除."_s.arg(dropped);
    return lines.join(u"\r\n"_s);
}

QString TADOMain::prepareSchema(const QString& storeFile, StoreSchema::MigrationResult& migration)
{
    // Creating and migrating in one write transaction: another start on the same file (another copy of
    // the program, or one started by hand beside a running one) waits here and then finds the work done.
    StoreTransaction schema(m_db, StoreTransaction::Begin::Immediate);
    if (!schema.isActive())
        return located(u"无法打开数据库文件:"_s, storeFile, schema.error());
    try {
        if (StoreSchema::isEmpty(m_db))
            StoreSchema::createBaseTables(m_db);
    } catch (const SqlUtil::SqlError& e) {
        return located(u"无法创建数据库表:"_s, storeFile, e.message);
    }
    // A failing step keeps the steps before it.
    migration = StoreSchema::migrate(m_db);
    if (!schema.commit())
        return located(u"数据库升级失败:"_s, storeFile, schema.error());
    return QString();
}

bool TADOMain::DataModuleCreate(const QString& storeFile)
{
    QString error = openConnection(storeFile);
    StoreSchema::MigrationResult migration;
    if (error.isEmpty())
        error = prepareSchema(storeFile, migration);
    if (!error.isEmpty()) {
        m_db.close();
        m_prompt.error(error, Prompt::fatalTitle());
        return false;
    }
    m_params = Params(m_db);
    m_hideNonUnique = migration.hideNonUniqueValue;
    if (!migration.ok)
        m_prompt.error(located(u"数据库升级失败:"_s, storeFile, migration.error));
    else if (migration.mendedItemIds > 0 || migration.droppedItemIds > 0)
        m_prompt.info(itemIdsMendedText(migration.mendedItemIds, migration.droppedItemIds));
    return true;
}
