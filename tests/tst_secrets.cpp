// The secrets at every start: moved from the store into the system keychain and erased from the store only once
// the keychain has taken every one of them; kept in the store when it cannot, the user told once.
#include "BuildSettings.h"
#include "accounts/AccountPassword.h"
#include "accounts/SecretsAtStart.h"
#include "accounts/StoredSecrets.h"
#include "store/SqlUtil.h"
#include "store/StoreSchema.h"
#include "support/TestContext.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString AliceSecret = u"alice 的密码"_s;
const QString BobSecret = u"bob-pw  "_s;
const QString AppKey = u"12345678"_s;
const QString AppSecret = u"0123456789abcdef0123456789abcdef"_s;

QString enciphered(const QString& password, const QString& userName)
{
    return AccountPassword::storedForm(password, userName).value;
}

} // namespace

class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testMovedThenErased();
    void testFailedWriteLeavesStoreUntouched_data();
    void testFailedWriteLeavesStoreUntouched();
    void testNoKeychainKeepsFormatSaidOnce();
    void testKeychainGoneAfterMove();

private:
    // Replaces the store by one the program left before it knew a keychain: two accounts with enciphered
    // passwords, a custom app key in use with its secret as typed.
    void writeOldStore();
    // Name|Password|PasswordPlace of every account, then AppSecret|SecretPlace, a line each.
    QString storedSecrets() const;
    QString oldSecrets() const;
    QString key(const QString& userName) const
    {
        return StoredSecrets::accountKey(m_test->ctx().store().params(), userName);
    }
    QString appSecretKey() const { return StoredSecrets::appSecretKey(m_test->ctx().store().params()); }
    QMap<QString, QString> movedEntries() const
    {
        return {{key(u"alice"_s), AliceSecret}, {key(u"Bob店"_s), BobSecret}, {appSecretKey(), AppSecret}};
    }

    std::unique_ptr<TestContext> m_test;
};

void TestSecrets::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    writeOldStore();
}

void TestSecrets::cleanup()
{
    m_test.reset();
}

void TestSecrets::writeOldStore()
{
    m_test->close();
    const QString file = m_test->temp().storeFile();
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s})
        QFile::remove(file + suffix);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old store"_s);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        StoreSchema::createBaseTables(db);
        SqlUtil::exec(db, u"INSERT INTO _Account (UserName, Password, remark) VALUES (?, ?, ''), (?, ?, '')"_s,
                      {u"alice"_s, enciphered(AliceSecret, u"alice"_s), u"Bob店"_s, enciphered(BobSecret, u"Bob店"_s)});
        SqlUtil::exec(db, u"UPDATE _AppKey SET bCheck = 1, appkey = ?, AppSecret = ?"_s, {AppKey, AppSecret});
        db.close();
    }
    QSqlDatabase::removeDatabase(u"old store"_s);
    m_test->keychain().clearLog();
}

QString TestSecrets::storedSecrets() const
{
    QStringList lines;
    QSqlQuery accounts
        = SqlUtil::exec(m_test->db(), u"SELECT UserName, Password, PasswordPlace FROM _Account ORDER BY Uniqid"_s);
    while (accounts.next())
        lines << accounts.value(0).toString() + u'|' + accounts.value(1).toString() + u'|'
                + accounts.value(2).toString();
    QSqlQuery appKey = SqlUtil::exec(m_test->db(), u"SELECT AppSecret, SecretPlace FROM _AppKey"_s);
    while (appKey.next())
        lines << appKey.value(0).toString() + u'|' + appKey.value(1).toString();
    return lines.join(u'\n');
}

QString TestSecrets::oldSecrets() const
{
    return u"alice|"_s + enciphered(AliceSecret, u"alice"_s) + u"|1\nBob店|"_s + enciphered(BobSecret, u"Bob店"_s)
        + u"|1\n"_s + AppSecret + u"|0"_s;
}

void TestSecrets::testMovedThenErased()
{
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QVERIFY(m_test->ctx().keychainAvailable());
    QCOMPARE(m_test->keychain().entries(), movedEntries());
    QCOMPARE(storedSecrets(), u"alice||2\nBob店||2\n|2"_s);
    QCOMPARE(m_test->ctx().app().AppKey, AppKey);
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // The next start has nothing to move and reads the app secret back from the keychain.
    m_test->keychain().clearLog();
    QVERIFY(m_test->reopen());
    QCOMPARE(m_test->keychain().log(), (QStringList{u"probe"_s, u"read "_s + appSecretKey()}));
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);
    QCOMPARE(storedSecrets(), u"alice||2\nBob店||2\n|2"_s);
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestSecrets::testFailedWriteLeavesStoreUntouched_data()
{
    // The store's own id is made at its first start: the entries are told by the end of their names.
    QTest::addColumn<QString>("failing");
    QTest::newRow("the first password") << u"/account:alice"_s;
    QTest::newRow("the app secret, the last one") << u"/appsecret"_s;
}

void TestSecrets::testFailedWriteLeavesStoreUntouched()
{
    QFETCH(QString, failing);
    m_test->keychain().failWrites(failing);

    QVERIFY(m_test->reopen());
    QCOMPARE(
        m_test->prompt().texts(),
        QStringList{u"无法把密码保存到系统钥匙串,密码仍保存在本程序的数据文件中,下次启动时再试.\r\n原因: 拒绝访问"_s});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);
    QCOMPARE(storedSecrets(), oldSecrets());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // The next start tries again.
    m_test->keychain().failWrites(QString());
    m_test->prompt().clear();
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), u"alice||2\nBob店||2\n|2"_s);
    QCOMPARE(m_test->keychain().entries(), movedEntries());
}

void TestSecrets::testNoKeychainKeepsFormatSaidOnce()
{
    m_test->keychain().setAvailable(false);
    QVERIFY(m_test->reopen());
    QVERIFY(!m_test->ctx().keychainAvailable());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"系统钥匙串不可用,密码仍保存在本程序的数据文件中."_s});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Information);
    QCOMPARE(m_test->prompt().last().title, u"提示"_s);
    // The passwords stay as they were; the app secret is no longer kept as typed.
    const QString kept = u"alice|"_s + enciphered(AliceSecret, u"alice"_s) + u"|1\nBob店|"_s
        + enciphered(BobSecret, u"Bob店"_s) + u"|1\n"_s + enciphered(AppSecret, QString()) + u"|1"_s;
    QCOMPARE(storedSecrets(), kept);
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // Said once: the next start without a keychain says nothing.
    m_test->prompt().clear();
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), kept);
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // A keychain that answers at a later start takes every secret.
    m_test->keychain().setAvailable(true);
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), u"alice||2\nBob店||2\n|2"_s);
    QCOMPARE(m_test->keychain().entries(), movedEntries());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);
}

void TestSecrets::testKeychainGoneAfterMove()
{
    QVERIFY(m_test->reopen());
    m_test->keychain().setAvailable(false);
    QVERIFY(m_test->reopen());
    // The store's format is not what the user is told of: what is in the keychain cannot be read. Without its
    // secret the custom app key signs nothing right, so the built-in one is used.
    QCOMPARE(m_test->prompt().texts(),
             QStringList{u"无法读取自定义淘宝授权证书的 App Secret,本次运行使用内置的淘宝授权证书.\r\n"_s
                         u"原因: 系统钥匙串不可用(no keychain service)"_s});
    QCOMPARE(m_test->ctx().app().AppKey, QString::fromUtf16(BuildSettings::DefaultAppKey));
    QCOMPARE(m_test->ctx().app().AppSecret, QString::fromUtf16(BuildSettings::DefaultAppSecret));
    QCOMPARE(storedSecrets(), u"alice||2\nBob店||2\n|2"_s);
}

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
