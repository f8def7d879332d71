#include "store/SqlUtil.h"
#include "store/StoreMaintenance.h"
#include "store/StoreSchema.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A bare connection to a store file, without the data module's creation and migration.
class RawConnection
{
public:
    explicit RawConnection(const QString& file)
        : m_name(u"raw-"_s + QString::number(++s_counter))
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        m_db.setDatabaseName(file);
        m_db.open();
    }
    ~RawConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    static inline int s_counter = 0;
    QString m_name;
    QSqlDatabase m_db;
};

QStringList groups(const QSqlDatabase& db)
{
    QStringList list;
    QSqlQuery q(u"SELECT GroupName, Tag FROM TB_Groups ORDER BY Uniqid"_s, db);
    while (q.next())
        list << q.value(0).toString() + u'/' + q.value(1).toString();
    return list;
}
} // namespace

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void testNewStoreHasEverything();
    void testColumnDefaults();
    void testOldShapeGainsTargetGroups();
    void testExistingTagColumnGainsNoGroup();
    void testFailingStepSkipsTheRest();
    void testHideNonUniqueSetting_data();
    void testHideNonUniqueSetting();
    void testUnreadableStoreIsFatal();
    void testReadOnlyStoreIsFatal();
    void testMissingSettingsAreRestored();
    void testErasedSecretLeavesNoTrace();
    void testTwoStartsAtOnce();
    void testDuplicateSettingsFolded();
    void testReadOnlyFilesNamed_data();
    void testReadOnlyFilesNamed();
    void testOptimiseRecreatesMissingIndexes();
    void testOptimiseDeclined();
};

void TestStore::testNewStoreHasEverything()
{
    TempStore temp;
    ScriptedPrompt prompt;
    QString firstDump;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        const QSqlDatabase db = store.db();

        const QStringList tables = {
            u"TB_Source"_s,
            u"TB_Object"_s,
            u"TB_URL"_s,
            u"TB_Groups"_s,
            u"_Parameter"_s,
            u"_Account"_s,
            u"_AppKey"_s,
            u"TB_Source_Price"_s,
            u"TB_Source_Stock"_s,
            u"TB_Object_Inventory"_s,
            u"TB_Object_Tmp"_s,
            u"TB_Source_Tmp"_s,
            u"TB_Source_Stock_Tmp"_s,
            u"TB_Source_Promotion"_s,
            u"_SendRun"_s,
            u"_SendJournal"_s,
        };
        for (const QString& table : tables)
            QVERIFY2(SqlUtil::tableExists(db, table), qPrintable(table));

        const QList<std::pair<QString, QString>> migratedColumns = {
            {u"TB_Source"_s, u"sku_properties"_s},
            {u"TB_Source"_s, u"oldcode"_s},
            {u"TB_Source"_s, u"is_fenxiao"_s},
            {u"TB_Source"_s, u"Promo_Price"_s},
            {u"TB_Object"_s, u"sku_properties"_s},
            {u"TB_Object"_s, u"oldcode"_s},
            {u"TB_Object"_s, u"is_fenxiao"_s},
            {u"TB_Object"_s, u"Promo_Price"_s},
            {u"TB_URL"_s, u"Tag"_s},
            {u"TB_Groups"_s, u"Tag"_s},
            {u"TB_Source_Stock"_s, u"oldcode"_s},
            {u"TB_Source_Stock_Tmp"_s, u"oldcode"_s},
            {u"_Account"_s, u"PasswordPlace"_s},
            {u"_AppKey"_s, u"SecretPlace"_s},
        };
        for (const auto& [table, column] : migratedColumns)
            QVERIFY2(SqlUtil::columnExists(db, table, column), qPrintable(table + u'.' + column));

        for (const StoreSchema::IndexDef& index : StoreSchema::indexes())
            QVERIFY2(SqlUtil::indexExists(db, index.name), qPrintable(index.name));
        QCOMPARE(StoreSchema::indexes().size(), 20);

        const QList<std::pair<int, QString>> params = {
            {1, QString()},  {2, QString()},  {3, QString()}, {4, QString()}, {5, u"默认组"_s},
            {10, QString()}, {11, QString()}, {100, u"30"_s}, {101, u"1"_s},  {102, u"1"_s},
            {200, u"0"_s},   {9998, u"0"_s},  {9999, u"0"_s},
        };
        QSqlQuery nms(u"SELECT NM FROM _Parameter ORDER BY NM"_s, db);
        QList<int> present;
        while (nms.next())
            present << nms.value(0).toInt();
        QList<int> expected;
        for (const auto& [nm, value] : params) {
            expected << nm;
            QCOMPARE(store.params().GetParam(static_cast<ParamNo>(nm)), value);
        }
        // The store's own part of its keychain entries' names: made once, different for every store.
        expected.insert(expected.indexOf(9998), static_cast<int>(ParamNo::SecretStoreId));
        QCOMPARE(present, expected);
        QVERIFY(
            QRegularExpression(u"^[0-9a-f]{32}$"_s).match(store.params().GetParam(ParamNo::SecretStoreId)).hasMatch());

        QCOMPARE(SqlUtil::scalar(db, u"SELECT COUNT(*) FROM _AppKey WHERE bCheck = 0"_s).toInt(), 1);
        QCOMPARE(groups(db), (QStringList{u"默认组/0"_s, u"默认组/1"_s}));
        QVERIFY(prompt.entries().isEmpty());
        firstDump = TempStore::dumpSchemaAndRows(db);
    }
#ifdef Q_OS_UNIX
    // The file and the folders made for it are the owner's alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QCOMPARE(QFile(temp.storeFile()).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFile(QFileInfo(temp.storeFile()).absolutePath()).permissions() & others, QFileDevice::Permissions());
#endif

    TADOMain again(prompt);
    QVERIFY(again.DataModuleCreate(temp.storeFile()));
    QCOMPARE(TempStore::dumpSchemaAndRows(again.db()), firstDump);
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testColumnDefaults()
{
    TempStore temp;
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    const QSqlDatabase db = store.db();

    SqlUtil::exec(db, u"INSERT INTO TB_Object (UserID) VALUES ('Shop')"_s);
    SqlUtil::exec(db, u"INSERT INTO TB_URL (num_iid) VALUES ('1')"_s);
    SqlUtil::exec(db, u"INSERT INTO TB_Source (outer_id) VALUES ('AB01')"_s);
    QCOMPARE(SqlUtil::scalar(db, u"SELECT bCheck FROM TB_Object"_s).toInt(), 1);
    QCOMPARE(SqlUtil::scalar(db, u"SELECT bCheck FROM TB_URL"_s).toInt(), 1);
    QCOMPARE(SqlUtil::scalar(db, u"SELECT bCheck FROM TB_Source"_s).toInt(), 0);
    // Omitted text columns hold empty text, not NULL.
    QCOMPARE(SqlUtil::scalar(db,
                             u"SELECT COUNT(*) FROM TB_Source WHERE color = '' AND oldcode = '' "
                             u"AND sku_properties = ''"_s)
                 .toInt(),
             1);
    // Text comparisons and joins ignore ASCII letter case.
    QCOMPARE(SqlUtil::scalar(db, u"SELECT COUNT(*) FROM TB_Source WHERE outer_id = ?"_s, {u"ab01"_s}).toInt(), 1);
    QCOMPARE(SqlUtil::scalar(db, u"SELECT COUNT(*) FROM TB_Object WHERE UserID = ?"_s, {u"SHOP"_s}).toInt(), 1);
}

void TestStore::testOldShapeGainsTargetGroups()
{
    TempStore temp;
    {
        RawConnection raw(temp.storeFile());
        StoreSchema::createBaseTables(raw.db());
        QVERIFY(!SqlUtil::columnExists(raw.db(), u"TB_Groups"_s, u"Tag"_s));
        QVERIFY(!SqlUtil::tableExists(raw.db(), u"TB_Source_Stock"_s));
    }
    ScriptedPrompt prompt;
    QString dump;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        QCOMPARE(groups(store.db()), (QStringList{u"默认组/0"_s, u"默认组/1"_s}));
        QCOMPARE(store.params().GetParam(ParamNo::TargetGroups), u"默认组"_s);
        QVERIFY(SqlUtil::columnExists(store.db(), u"TB_Source_Stock"_s, u"oldcode"_s));
        dump = TempStore::dumpSchemaAndRows(store.db());
    }
    TADOMain again(prompt);
    QVERIFY(again.DataModuleCreate(temp.storeFile()));
    QCOMPARE(TempStore::dumpSchemaAndRows(again.db()), dump);
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testExistingTagColumnGainsNoGroup()
{
    TempStore temp;
    {
        RawConnection raw(temp.storeFile());
        StoreSchema::createBaseTables(raw.db());
        SqlUtil::exec(raw.db(), u"ALTER TABLE TB_Groups ADD COLUMN Tag INTEGER NOT NULL DEFAULT 0"_s);
    }
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    QCOMPARE(groups(store.db()), QStringList{u"默认组/0"_s});
    // The setting is restored, naming no group: the target list shows all of its groups.
    QCOMPARE(store.params().GetParam(ParamNo::TargetGroups), QString());
}

void TestStore::testFailingStepSkipsTheRest()
{
    TempStore temp;
    {
        RawConnection raw(temp.storeFile());
        StoreSchema::createBaseTables(raw.db());
        SqlUtil::exec(raw.db(), u"DROP TABLE TB_Object"_s);
    }
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    // The step that adds a TB_Object column fails: it is reported, later steps wait for the next start,
    // and the program still goes on to the main window.
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    QCOMPARE(prompt.entries().size(), 1);
    QCOMPARE(prompt.last().icon, Prompt::Icon::Error);
    QCOMPARE(prompt.last().title, u"提示"_s);
    QVERIFY(prompt.last().text.startsWith(u"数据库升级失败:\r\n"_s + QDir::toNativeSeparators(temp.storeFile())));
    QVERIFY(prompt.last().text.contains(u"TB_Object"_s));
    QVERIFY(SqlUtil::columnExists(store.db(), u"TB_Source"_s, u"oldcode"_s));
    QVERIFY(!SqlUtil::columnExists(store.db(), u"TB_URL"_s, u"Tag"_s));
}

void TestStore::testHideNonUniqueSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("on") << u"1"_s << 1;
    QTest::newRow("off") << u"0"_s << 0;
    QTest::newRow("damaged counts as off") << u"x"_s << 0;
}

void TestStore::testHideNonUniqueSetting()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        QVERIFY(store.params().SetParam(ParamNo::HideNonUnique, stored));
    }
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    QCOMPARE(store.hideNonUniqueValue(), expected);
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testUnreadableStoreIsFatal()
{
    TempStore temp;
    QDir().mkpath(QFileInfo(temp.storeFile()).absolutePath());
    QFile file(temp.storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(!store.DataModuleCreate(temp.storeFile()));
    QCOMPARE(prompt.entries().size(), 1);
    QCOMPARE(prompt.last().title, u"错误"_s);
    QCOMPARE(prompt.last().icon, Prompt::Icon::Error);
    // The damaged file is left as it was for the user to rescue.
    QCOMPARE(QFileInfo(temp.storeFile()).size(), 4096);
}

void TestStore::testReadOnlyStoreIsFatal()
{
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
    }
    // A file the user may not write opens read-only without a word; the start-up must say so.
    TADOMain store(prompt, u"QSQLITE_OPEN_READONLY"_s);
    QVERIFY(!store.DataModuleCreate(temp.storeFile()));
    QCOMPARE(prompt.entries().size(), 1);
    QCOMPARE(prompt.last().title, u"错误"_s);
    QVERIFY2(prompt.last().text.startsWith(u"数据库文件不能写入(文件只读或被其他程序占用):\r\n"_s
                                           + QDir::toNativeSeparators(temp.storeFile()) + u"\r\n"_s),
             qPrintable(prompt.last().text));
}

void TestStore::testTwoStartsAtOnce()
{
    // Two programs started together on an empty folder: both open the store without a word, and every
    // numbered setting has one row. (The lock file keeps a second copy of the program out; the store
    // itself must hold even without it.)
    for (int round = 0; round < 8; ++round) {
        TempStore temp;
        QList<QProcess*> starts;
        for (int i = 0; i < 2; ++i) {
            auto* start = new QProcess(this);
            start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            starts << start;
        }
        for (QProcess* start : starts)
            start->start(QStringLiteral(STORE_OPEN_CHILD), {temp.storeFile()});
        for (QProcess* start : starts) {
            QVERIFY(start->waitForFinished(60000));
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 0);
            delete start;
        }
        RawConnection raw(temp.storeFile());
        QCOMPARE(SqlUtil::scalar(raw.db(),
                                 u"SELECT COUNT(*) FROM (SELECT NM FROM _Parameter GROUP BY NM "
                                 u"HAVING COUNT(*) > 1)"_s)
                     .toInt(),
                 0);
        QCOMPARE(SqlUtil::scalar(raw.db(), u"SELECT COUNT(*) FROM _AppKey"_s).toInt(), 1);
    }
}

void TestStore::testDuplicateSettingsFolded()
{
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        // A store written before settings were unique, with NM 6 twice; the program read the first.
        SqlUtil::exec(store.db(), u"DROP INDEX IX_Parameter_NM"_s);
        SqlUtil::exec(store.db(), u"DELETE FROM _Parameter WHERE NM = 6"_s);
        SqlUtil::exec(store.db(), u"INSERT INTO _Parameter (NM, ParaValue) VALUES (6, 'first'), (6, 'second')"_s);
        QCOMPARE(store.params().GetParam(ParamNo(6)), u"first"_s);
    }
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    QVERIFY(prompt.entries().isEmpty());
    QCOMPARE(SqlUtil::scalar(store.db(), u"SELECT COUNT(*) FROM _Parameter WHERE NM = 6"_s).toInt(), 1);
    QCOMPARE(store.params().GetParam(ParamNo(6)), u"first"_s);
    // From now on the store refuses a second row, and ensuring a row never adds one.
    QVERIFY(store.params().EnsureParam(ParamNo(6), u"x"_s, QString()));
    QCOMPARE(store.params().GetParam(ParamNo(6)), u"first"_s);
    QVERIFY_THROWS_EXCEPTION(SqlUtil::SqlError,
                             SqlUtil::exec(store.db(), u"INSERT INTO _Parameter (NM, ParaValue) VALUES (6, 'x')"_s));
}

void TestStore::testReadOnlyFilesNamed_data()
{
    QTest::addColumn<QStringList>("readOnly"); // "" is the folder
    QTest::newRow("the store file") << QStringList{u"TBData.db"_s};
    QTest::newRow("the hidden companions") << QStringList{u"TBData.db-wal"_s, u"TBData.db-shm"_s};
    QTest::newRow("the folder") << QStringList{QString()};
}

void TestStore::testReadOnlyFilesNamed()
{
    QFETCH(QStringList, readOnly);
#ifdef Q_OS_WIN
    if (readOnly.contains(QString()))
        QSKIP("a folder's read-only attribute keeps nobody from writing in it on Windows (only ACLs do)");
#endif
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
    }
    const QString folder = QFileInfo(temp.storeFile()).absolutePath();
    // A closed store has no companions; a store copied while the program ran (or a crash) leaves them.
    for (const QString& name : {u"TBData.db-wal"_s, u"TBData.db-shm"_s}) {
        QFile file(folder + u'/' + name);
        if (readOnly.contains(name))
            QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto setWritable = [&](bool writable) {
        for (const QString& name : readOnly) {
            const QString path = name.isEmpty() ? folder : folder + u'/' + name;
            QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::ReadUser;
            if (name.isEmpty())
                permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
            if (writable)
                permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
            QVERIFY(QFile::setPermissions(path, permissions));
        }
    };
    setWritable(false);
    {
        TADOMain store(prompt);
        QVERIFY(!store.DataModuleCreate(temp.storeFile()));
    }
    QCOMPARE(prompt.entries().size(), 1);
    QCOMPARE(prompt.last().title, u"错误"_s);
    QStringList named;
    for (const QString& name : readOnly)
        named << QDir::toNativeSeparators(name.isEmpty() ? folder : folder + u'/' + name);
    QCOMPARE(prompt.last().text, TADOMain::readOnlyMessage(named));
    // Mended by the user: the next start opens the store.
    setWritable(true);
    prompt.clear();
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testMissingSettingsAreRestored()
{
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        SqlUtil::exec(store.db(), u"DELETE FROM _Parameter WHERE NM IN (1, 3, 101, 9998)"_s);
        // Before the next start a setting of a lost row is not stored at all.
        store.params().SetParam(ParamNo::SourceUpdateTime, u"2026/12/16 09:30:00"_s);
        QVERIFY(!store.params().ParamExists(ParamNo::SourceUpdateTime));
    }
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    const Params& params = store.params();
    QCOMPARE(params.GetParam(ParamNo::SourceUpdateTime), QString());
    QCOMPARE(params.GetParam(ParamNo::LastAccount), QString());
    QCOMPARE(params.GetParam(ParamNo::SyncDownload), u"1"_s);
    QCOMPARE(params.GetParam(ParamNo::StockMode), u"0"_s);
    QVERIFY(params.SetParam(ParamNo::SourceUpdateTime, u"2026/12/16 09:30:00"_s));
    QCOMPARE(params.GetParam(ParamNo::SourceUpdateTime), u"2026/12/16 09:30:00"_s);
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testErasedSecretLeavesNoTrace()
{
    // A password the keychain took is erased from the store: its bytes must not stay readable in the file's
    // free space.
    TempStore temp;
    ScriptedPrompt prompt;
    const QByteArray secret = "enciphered-password-0123456789-abcdefghij";
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        SqlUtil::exec(store.db(), u"INSERT INTO _Account (UserName, Password, remark) VALUES ('alice', ?, '')"_s,
                      {QString::fromLatin1(secret)});
        SqlUtil::exec(store.db(), u"INSERT INTO _Account (UserName, Password, remark) VALUES ('bob', ?, '')"_s,
                      {QString::fromLatin1(secret).toUpper()});
        SqlUtil::exec(store.db(), u"UPDATE _Account SET Password = '', PasswordPlace = 2 WHERE UserName = 'alice'"_s);
        SqlUtil::exec(store.db(), u"DELETE FROM _Account WHERE UserName = 'bob'"_s);
        SqlUtil::scalar(store.db(), u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
    for (const QString& file : QStringList{temp.storeFile(), temp.storeFile() + u"-wal"_s}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        QVERIFY2(!bytes.contains(secret) && !bytes.contains(secret.toUpper()), qPrintable(file));
    }
    QVERIFY(prompt.entries().isEmpty());
}

void TestStore::testOptimiseRecreatesMissingIndexes()
{
    TempStore temp;
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    for (const QString& index : {u"IX_Source_02"_s, u"IX_Object_05"_s, u"IX_Source_07"_s})
        SqlUtil::exec(store.db(), u"DROP INDEX "_s + index);

    prompt.queue(true);
    StoreMaintenance::optimise(store.db(), prompt);
    QVERIFY(SqlUtil::indexExists(store.db(), u"IX_Source_02"_s));
    QVERIFY(SqlUtil::indexExists(store.db(), u"IX_Object_05"_s));
    // Only the first five of each table are the command's; the rest wait for the next start.
    QVERIFY(!SqlUtil::indexExists(store.db(), u"IX_Source_07"_s));
    QCOMPARE(prompt.texts(), (QStringList{u"是否对本机数据库进行优化?"_s, u"完成对本机数据库优化"_s}));
    QCOMPARE(prompt.last().icon, Prompt::Icon::Information);

    // With every index present it changes nothing and still reports completion.
    const QString dump = TempStore::dumpSchemaAndRows(store.db());
    prompt.clear();
    prompt.queue(true);
    StoreMaintenance::optimise(store.db(), prompt);
    QCOMPARE(TempStore::dumpSchemaAndRows(store.db()), dump);
    QCOMPARE(prompt.last().text, u"完成对本机数据库优化"_s);
}

void TestStore::testOptimiseDeclined()
{
    TempStore temp;
    ScriptedPrompt prompt;
    TADOMain store(prompt);
    QVERIFY(store.DataModuleCreate(temp.storeFile()));
    SqlUtil::exec(store.db(), u"DROP INDEX IX_Source_01"_s);
    prompt.queue(false);
    StoreMaintenance::optimise(store.db(), prompt);
    QVERIFY(!SqlUtil::indexExists(store.db(), u"IX_Source_01"_s));
    QCOMPARE(prompt.entries().size(), 1);
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
