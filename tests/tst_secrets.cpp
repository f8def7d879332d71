// The secrets at every start: moved from the store into the system keychain and erased from the store only once
// the keychain has taken every one of them; kept in the store when it cannot, the user told once.
#include "BuildSettings.h"
#include "accounts/AccountEditor.h"
#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "accounts/AppCredentials.h"
#include "accounts/SecretsAtStart.h"
#include "accounts/StoredSecrets.h"
#include "common/TimedKeychain.h"
#include "store/DataFolderIdentity.h"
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
    void testKeychainTroubleKeepsStore_data();
    void testKeychainTroubleKeepsStore();
    void testNoKeychainKeepsFormatSaidOnce();
    void testKeychainGoneAfterMove();
    void testCopiedDataFolderTakesEntriesOfItsOwn();
    void testMovedDataFolderKeepsItsEntries_data();
    void testMovedDataFolderKeepsItsEntries();
    void testCopyTakesItsEntriesAtALaterStart();

private:
    // Replaces the store by one the program left before it knew a keychain: two accounts with enciphered
    // passwords, a custom app key in use with its secret as typed.
    void writeOldStore();
    // Name|Password|PasswordPlace of every account, then AppSecret|SecretPlace, a line each.
    QString storedSecrets() const;
    // The old store's secrets kept in it when the keychain cannot take them: the app secret enciphered.
    QString keptSecrets() const;
    QString key(const QString& userName) const
    {
        return StoredSecrets::accountKey(m_test->ctx().store().params(), userName);
    }
    QString appSecretKey() const { return StoredSecrets::appSecretKey(m_test->ctx().store().params()); }
    QMap<QString, QString> movedEntries() const
    {
        return {{key(u"alice"_s), AliceSecret}, {key(u"Bob店"_s), BobSecret}, {appSecretKey(), AppSecret}};
    }

    // The original data folder, after its secrets moved into the keychain, copied (or moved) into a new
    // folder; the copy's context shares the keychain and is not opened yet.
    std::unique_ptr<TestContext> copyOfDataFolder(const QTemporaryDir& into, bool move = false);
    static QString storeId(TestContext& test) { return test.ctx().store().params().GetParam(ParamNo::SecretStoreId); }
    static QMap<QString, QString> entriesOf(TestContext& test);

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
    // A keychain entry's token is no fixed text: "#" stands for it.
    const auto column = [](const QSqlQuery& q, int text, int place) {
        const QString value = q.value(text).toString();
        return q.value(place).toInt() == static_cast<int>(SecretPlace::Keychain) && !value.isEmpty() ? u"#"_s : value;
    };
    QSqlQuery accounts
        = SqlUtil::exec(m_test->db(), u"SELECT UserName, Password, PasswordPlace FROM _Account ORDER BY Uniqid"_s);
    while (accounts.next())
        lines << accounts.value(0).toString() + u'|' + column(accounts, 1, 2) + u'|' + accounts.value(2).toString();
    QSqlQuery appKey = SqlUtil::exec(m_test->db(), u"SELECT AppSecret, SecretPlace FROM _AppKey"_s);
    while (appKey.next())
        lines << column(appKey, 0, 1) + u'|' + appKey.value(1).toString();
    return lines.join(u'\n');
}

QString TestSecrets::keptSecrets() const
{
    return u"alice|"_s + enciphered(AliceSecret, u"alice"_s) + u"|1\nBob店|"_s + enciphered(BobSecret, u"Bob店"_s)
        + u"|1\n"_s + enciphered(AppSecret, QString()) + u"|1"_s;
}

void TestSecrets::testMovedThenErased()
{
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QVERIFY(m_test->ctx().keychainAvailable());
    QCOMPARE(m_test->keychain().entries(), movedEntries());
    QCOMPARE(storedSecrets(), u"alice|#|2\nBob店|#|2\n#|2"_s);
    QCOMPARE(m_test->ctx().app().AppKey, AppKey);
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // The next start has nothing to move and reads the app secret back from the keychain.
    m_test->keychain().clearLog();
    QVERIFY(m_test->reopen());
    QCOMPARE(m_test->keychain().log(), (QStringList{u"probe"_s, u"read "_s + appSecretKey()}));
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);
    QCOMPARE(storedSecrets(), u"alice|#|2\nBob店|#|2\n#|2"_s);
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestSecrets::testKeychainTroubleKeepsStore_data()
{
    // The store's own id is made at its first start: the entries are told by the end of their names.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the first password refused") << u"/account:alice"_s << u"拒绝访问"_s;
    QTest::newRow("the app secret, the last one, refused") << u"/appsecret"_s << u"拒绝访问"_s;
    QTest::newRow("a refusal after a while") << u"late"_s << u"拒绝访问"_s;
    QTest::newRow("a keychain that never answers") << u"never"_s << TimedKeychain::timeoutReason();
}

void TestSecrets::testKeychainTroubleKeepsStore()
{
    QFETCH(QString, trouble);
    QFETCH(QString, reason);
    MemoryKeychain& keychain = m_test->keychain();
    if (trouble == u"late"_s) {
        keychain.failWrites(u"/account:alice"_s);
        keychain.setAnswerDelay(m_test->timing().scaled(TimedKeychain::TimeLimitMs) / 3);
    } else if (trouble == u"never"_s) {
        keychain.hold();
    } else {
        keychain.failWrites(trouble);
    }

    QVERIFY(m_test->reopen());
    QCOMPARE(m_test->prompt().texts(), QStringList{StoredSecrets::keptInStoreNotice(reason)});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Information);
    // Nothing is erased, and the app secret is no longer kept as typed.
    QCOMPARE(storedSecrets(), keptSecrets());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // The next start tries again, and says nothing more while it fails.
    m_test->prompt().clear();
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), keptSecrets());

    // A keychain that works at a later start takes every secret.
    keychain.failWrites(QString());
    keychain.setAnswerDelay(0);
    keychain.release();
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), u"alice|#|2\nBob店|#|2\n#|2"_s);
    QCOMPARE(keychain.entries(), movedEntries());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);
}

void TestSecrets::testNoKeychainKeepsFormatSaidOnce()
{
    m_test->keychain().setAvailable(false);
    QVERIFY(m_test->reopen());
    QVERIFY(!m_test->ctx().keychainAvailable());
    QCOMPARE(m_test->prompt().texts(),
             QStringList{StoredSecrets::keptInStoreNotice(u"系统钥匙串不可用(no keychain service)"_s)});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Information);
    QCOMPARE(m_test->prompt().last().title, u"提示"_s);
    // The passwords stay as they were; the app secret is no longer kept as typed.
    QCOMPARE(storedSecrets(), keptSecrets());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // Said once: the next start without a keychain says nothing.
    m_test->prompt().clear();
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), keptSecrets());
    QCOMPARE(m_test->ctx().app().AppSecret, AppSecret);

    // A keychain that answers at a later start takes every secret.
    m_test->keychain().setAvailable(true);
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storedSecrets(), u"alice|#|2\nBob店|#|2\n#|2"_s);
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
    QCOMPARE(storedSecrets(), u"alice|#|2\nBob店|#|2\n#|2"_s);
}

std::unique_ptr<TestContext> TestSecrets::copyOfDataFolder(const QTemporaryDir& into, bool move)
{
    const QString from = m_test->paths().appPath + u"TBData"_s;
    m_test->close();
    const QDir target(into.path());
    target.mkpath(u"TBData"_s);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        const QString source = from + u'/' + name;
        const QString copy = target.filePath(u"TBData/"_s + name);
        if (!(move ? QFile::rename(source, copy) : QFile::copy(source, copy)))
            return nullptr;
    }
    if (move)
        QDir(from).removeRecursively();
    return std::make_unique<TestContext>(into.path(), m_test->keychain());
}

QMap<QString, QString> TestSecrets::entriesOf(TestContext& test)
{
    const QString prefix = storeId(test) + u'/';
    QMap<QString, QString> entries;
    const QMap<QString, QString> all = test.keychain().entries();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key().startsWith(prefix))
            entries.insert(it.key().mid(prefix.size()), it.value());
    }
    return entries;
}

void TestSecrets::testCopiedDataFolderTakesEntriesOfItsOwn()
{
    QVERIFY(m_test->reopen());
    const QString originalId = storeId(*m_test);
    const QMap<QString, QString> originalEntries = entriesOf(*m_test);
    QCOMPARE(originalEntries.size(), 3);
    const QString originalFolder = DataFolderIdentity::folderKey(m_test->paths().appPath);
    QTemporaryDir into;
    const std::unique_ptr<TestContext> copy = copyOfDataFolder(into);
    QVERIFY(copy);

    // Asked once, at the copy's first start.
    copy->prompt().queue(true);
    QVERIFY(copy->reopen());
    QCOMPARE(copy->prompt().texts(),
             QStringList{DataFolderIdentity::copyQuestion(originalFolder, DataFolderIdentity::folderKey(into.path()))});
    QVERIFY(storeId(*copy) != originalId);
    QCOMPARE(entriesOf(*copy), originalEntries);
    QCOMPARE(copy->ctx().app().AppSecret, AppSecret);

    // What the copy changes stays in the copy: a deleted account, a new password.
    const QList<AccountRecord> accounts = AccountStore(copy->db()).accounts();
    QVERIFY(AccountEditor(copy->ctx()).remove({accounts.at(1)}, &copy->ctx().secrets()));
    bool saved = false;
    AccountEditor(copy->ctx())
        .confirm(accounts.at(0), {u"alice"_s, u"new pw"_s, QString()}, &copy->ctx().secrets(),
                 [&saved](const AccountEditor::Outcome& outcome) { saved = outcome.saved; });
    QTRY_VERIFY(saved && copy->keychain().isIdle());
    QCOMPARE(entriesOf(*copy).value(u"account:alice"_s), u"new pw"_s);
    QVERIFY(!entriesOf(*copy).contains(u"account:bob店"_s));

    copy->prompt().clear();
    QVERIFY(copy->reopen());
    QVERIFY(copy->prompt().entries().isEmpty());
    copy->close();

    // The original, in its own folder, asks nothing and finds its entries as they were.
    QVERIFY(m_test->reopen());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(storeId(*m_test), originalId);
    QCOMPARE(entriesOf(*m_test), originalEntries);
}

void TestSecrets::testMovedDataFolderKeepsItsEntries_data()
{
    QTest::addColumn<bool>("move"); // the original folder is gone
    QTest::addColumn<bool>("asked");
    QTest::newRow("moved: nothing is left to ask about") << true << false;
    QTest::newRow("the original is still there: answered as moved") << false << true;
}

void TestSecrets::testMovedDataFolderKeepsItsEntries()
{
    QFETCH(bool, move);
    QFETCH(bool, asked);
    QVERIFY(m_test->reopen());
    const QString originalId = storeId(*m_test);
    const QMap<QString, QString> entries = m_test->keychain().entries();
    QTemporaryDir into;
    const std::unique_ptr<TestContext> moved = copyOfDataFolder(into, move);
    QVERIFY(moved);
    if (asked)
        moved->prompt().queue(false);
    QVERIFY(moved->reopen());
    QCOMPARE(moved->prompt().entries().size(), asked ? 1 : 0);
    QCOMPARE(storeId(*moved), originalId);
    QCOMPARE(moved->keychain().entries(), entries);
    QCOMPARE(moved->ctx().app().AppSecret, AppSecret);
    // Its new place is its place from now on.
    QVERIFY(moved->reopen());
    QCOMPARE(moved->prompt().entries().size(), asked ? 1 : 0);
}

void TestSecrets::testCopyTakesItsEntriesAtALaterStart()
{
    QVERIFY(m_test->reopen());
    const QString originalId = storeId(*m_test);
    QTemporaryDir into;
    const std::unique_ptr<TestContext> copy = copyOfDataFolder(into);
    QVERIFY(copy);

    // No keychain at the copy's first start: it has a name of its own, and takes its entries when it can.
    copy->keychain().setAvailable(false);
    copy->prompt().queue(true);
    QVERIFY(copy->reopen());
    // Asked, and the custom app key cannot be used without its secret in this run.
    QCOMPARE(copy->prompt().entries().size(), 2);
    QCOMPARE(copy->prompt().last().text,
             SecretsAtStart::appSecretUnreadableMessage(u"系统钥匙串不可用(no keychain service)"_s));
    QCOMPARE(StoredSecrets::copiedStoreId(copy->ctx().store().params()), originalId);
    QVERIFY(entriesOf(*copy).isEmpty());

    // Meanwhile the original lost an entry: the copy says which passwords are to be typed again.
    copy->keychain().setAvailable(true);
    copy->keychain().removeEntry(StoredSecrets::accountKeyOf(originalId, u"Bob店"_s));
    copy->prompt().clear();
    QVERIFY(copy->reopen());
    QCOMPARE(copy->prompt().texts(), QStringList{SecretsAtStart::copyLostMessage({u"Bob店"_s})});
    QCOMPARE(copy->prompt().last().icon, Prompt::Icon::Warning);
    QVERIFY(StoredSecrets::copiedStoreId(copy->ctx().store().params()).isEmpty());
    QCOMPARE(entriesOf(*copy),
             (QMap<QString, QString>{{u"account:alice"_s, AliceSecret}, {u"appsecret"_s, AppSecret}}));
    QCOMPARE(copy->ctx().app().AppSecret, AppSecret);
}

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
