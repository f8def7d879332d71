#include "BuildSettings.h"
#include "accounts/AccountEditor.h"
#include "accounts/AccountPassword.h"
#include "accounts/AccountSelector.h"
#include "accounts/AccountStore.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AccountEditor::Field)
Q_DECLARE_METATYPE(AppKeyConfig::Field)
Q_DECLARE_METATYPE(SecretPlace)

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testConfirmRefused_data();
    void testConfirmRefused();
    void testModifyPassword_data();
    void testModifyPassword();
    void testModifyKeychainFails_data();
    void testModifyKeychainFails();
    void testNewAccountStoresTypedText_data();
    void testNewAccountStoresTypedText();
    void testNewAccountWherePasswordGoes_data();
    void testNewAccountWherePasswordGoes();
    void testDeleteForgetsKeychainEntries_data();
    void testDeleteForgetsKeychainEntries();
    void testUserList_data();
    void testUserList();
    void testChosenAccountDeleted();
    void testAppKeyRefusedWhileChecked_data();
    void testAppKeyRefusedWhileChecked();
    void testAppKeyStoredAndSwitchedAtOnce_data();
    void testAppKeyStoredAndSwitchedAtOnce();
    void testAppKeySecretKeptOrReplaced_data();
    void testAppKeySecretKeptOrReplaced();
    void testAppKeyLoad_data();
    void testAppKeyLoad();
    void testOpenPlatformUrl_data();
    void testOpenPlatformUrl();

private:
    QSqlDatabase db() const { return m_ctx->store().db(); }
    // An account as a store from before the keychain holds it: the password enciphered in the store.
    AccountRecord addAccount(const QString& userName, const QString& password, const QString& remark = {});
    // An account added through the account dialog's confirm.
    AccountRecord addThroughDialog(const QString& userName, const QString& password, const QString& remark = {});
    // The dialogs' confirm steps, waited for until they and the keychain have answered.
    AccountEditor::Outcome confirm(const AccountRecord& opened, const AccountFields& fields);
    AppKeyConfig::Outcome confirmAppKey(const AppCredentials::AppKeyRow& fields);
    // Secrets read back the way the login and the start read them.
    QString passwordOf(const AccountRecord& account);
    QString appSecretKept();
    QString key(const QString& userName) const { return StoredSecrets::accountKey(m_ctx->store().params(), userName); }
    QString appSecretKey() const { return StoredSecrets::appSecretKey(m_ctx->store().params()); }
    AccountRecord account(qint64 uniqid) const;
    AccountRecord account(const QString& userName) const;
    QString dumpAccounts() const;
    // bCheck|appkey|AppSecret|SecretPlace of every _AppKey row.
    QString appKeyRow() const;
    MemoryKeychain& keychain() { return m_test->keychain(); }
    // Starts again, as the program does on a system where no keychain answers.
    void startWithoutKeychain();

    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
};

void TestAccounts::init()
{
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.containerUrl = u"http://127.0.0.1:9/container"_s;
    m_test = std::make_unique<TestContext>(endpoints);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
}

void TestAccounts::cleanup()
{
    m_test.reset();
}

void TestAccounts::startWithoutKeychain()
{
    keychain().setAvailable(false);
    QVERIFY(m_test->reopen());
    m_ctx = &m_test->ctx();
    QVERIFY(!m_ctx->keychainAvailable());
    // A store that holds no secret yet says nothing of the keychain at its start.
    QVERIFY(m_prompt->entries().isEmpty());
}

AccountRecord TestAccounts::addAccount(const QString& userName, const QString& password, const QString& remark)
{
    AccountRecord record{0, userName, AccountPassword::storedForm(password, userName).value, remark};
    record.uniqid = AccountStore(db()).insert(record);
    return record;
}

AccountRecord TestAccounts::addThroughDialog(const QString& userName, const QString& password, const QString& remark)
{
    if (!confirm(AccountRecord(), {userName, password, remark}).saved)
        return {};
    return account(userName);
}

AccountEditor::Outcome TestAccounts::confirm(const AccountRecord& opened, const AccountFields& fields)
{
    const auto outcome = std::make_shared<std::optional<AccountEditor::Outcome>>();
    AccountEditor(*m_ctx).confirm(opened, fields, this,
                                  [outcome](const AccountEditor::Outcome& answer) { *outcome = answer; });
    // Old entries are removed after the answer; a keychain that never answers is not waited for.
    if (!QTest::qWaitFor([&] { return outcome->has_value() && (keychain().isIdle() || keychain().isHolding()); }, 5000))
        QTest::qFail("the account dialog's confirm never answered", __FILE__, __LINE__);
    return outcome->value_or(AccountEditor::Outcome());
}

AppKeyConfig::Outcome TestAccounts::confirmAppKey(const AppCredentials::AppKeyRow& fields)
{
    const auto outcome = std::make_shared<std::optional<AppKeyConfig::Outcome>>();
    AppKeyConfig(*m_ctx).confirm(fields, this, [outcome](const AppKeyConfig::Outcome& answer) { *outcome = answer; });
    if (!QTest::qWaitFor([&] { return outcome->has_value() && (keychain().isIdle() || keychain().isHolding()); }, 5000))
        QTest::qFail("the app key dialog's confirm never answered", __FILE__, __LINE__);
    return outcome->value_or(AppKeyConfig::Outcome());
}

QString TestAccounts::passwordOf(const AccountRecord& account)
{
    const auto read = std::make_shared<std::optional<SecretStore::Result>>();
    StoredSecrets::readPassword(*m_ctx, account.userName, account.password, account.place, this,
                                [read](const SecretStore::Result& result) { *read = result; });
    (void)QTest::qWaitFor([&] { return read->has_value(); }, 5000); // an unanswered read shows as "<unreadable>"
    return read->has_value() && (*read)->ok() ? (*read)->secret : u"<unreadable>"_s;
}

QString TestAccounts::appSecretKept()
{
    const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(db());
    const auto read = std::make_shared<std::optional<SecretStore::Result>>();
    StoredSecrets::readAppSecret(*m_ctx, row.appSecret, row.place, this,
                                 [read](const SecretStore::Result& result) { *read = result; });
    (void)QTest::qWaitFor([&] { return read->has_value(); }, 5000); // an unanswered read shows as "<unreadable>"
    return read->has_value() && (*read)->ok() ? (*read)->secret : u"<unreadable>"_s;
}

AccountRecord TestAccounts::account(const QString& userName) const
{
    for (const AccountRecord& a : AccountStore(db()).accounts()) {
        if (a.userName == userName)
            return a;
    }
    return {};
}

AccountRecord TestAccounts::account(qint64 uniqid) const
{
    for (const AccountRecord& a : AccountStore(db()).accounts()) {
        if (a.uniqid == uniqid)
            return a;
    }
    return {};
}

QString TestAccounts::dumpAccounts() const
{
    QStringList lines;
    for (const AccountRecord& a : AccountStore(db()).accounts())
        lines << QString::number(a.uniqid) + u'|' + a.userName + u'|' + a.password + u'|' + a.remark + u'|'
                + QString::number(static_cast<int>(a.place));
    return lines.join(u'\n');
}

QString TestAccounts::appKeyRow() const
{
    QSqlQuery q = SqlUtil::exec(db(), u"SELECT bCheck, appkey, AppSecret, SecretPlace FROM _AppKey"_s);
    QStringList rows;
    while (q.next()) {
        // A keychain entry's token is no fixed text: "#" stands for it.
        const bool token
            = q.value(3).toInt() == static_cast<int>(SecretPlace::Keychain) && !q.value(2).toString().isEmpty();
        rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + (token ? u"#"_s : q.value(2).toString())
                + u'|' + q.value(3).toString();
    }
    return rows.join(u'\n');
}

void TestAccounts::testConfirmRefused_data()
{
    QTest::addColumn<bool>("modifyBob");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<AccountEditor::Field>("focus");
    QTest::addColumn<bool>("selectText");
    const auto Name = AccountEditor::Field::UserName;
    const auto Password = AccountEditor::Field::Password;
    QTest::newRow("blank user name") << false << u"   "_s << u"pw"_s << u"请输入淘宝会员名."_s << Name << false;
    QTest::newRow("user name checked before password")
        << false << QString() << QString() << u"请输入淘宝会员名."_s << Name << false;
    QTest::newRow("empty password") << false << u"carol"_s << QString() << u"请输入密码."_s << Password << false;
    QTest::newRow("new account, taken name, trimmed")
        << false << u"  alice "_s << u"pw"_s << u"淘宝会员名:\"alice\" 已存在,请重新输入."_s << Name << true;
    QTest::newRow("taken name in another letter case")
        << false << u"ALICE"_s << u"pw"_s << u"淘宝会员名:\"ALICE\" 已存在,请重新输入."_s << Name << true;
    // Stored as GBK bytes, such a character would read back as "?" and every later login would fail.
    QTest::newRow("password outside GBK")
        << false << u"carol"_s << u"pw\U0001F600"_s << AccountEditor::passwordCharactersMessage() << Password << true;
    QTest::newRow("modified account renamed to a taken name")
        << true << u"alice"_s << AccountEditor::passwordPlaceholder() << u"淘宝会员名:\"alice\" 已存在,请重新输入."_s
        << Name << true;
}

void TestAccounts::testConfirmRefused()
{
    QFETCH(bool, modifyBob);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, warning);
    QFETCH(AccountEditor::Field, focus);
    QFETCH(bool, selectText);
    addAccount(u"alice"_s, u"pw-a"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"pw-b"_s);
    const QString before = dumpAccounts();

    const AccountEditor::Outcome outcome = confirm(modifyBob ? bob : AccountRecord(), {userName, password, u"r"_s});
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.focus, focus);
    QCOMPARE(outcome.selectText, selectText);
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, warning);
    QCOMPARE(dumpAccounts(), before);
    // Nothing reached the keychain beyond the start's question.
    QCOMPARE(keychain().log(), QStringList{u"probe"_s});
}

void TestAccounts::testModifyPassword_data()
{
    QTest::addColumn<bool>("keychainAvailable");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("keychainAsked"); // {} for the old key, [] for the new one
    const QString placeholder = AccountEditor::passwordPlaceholder();
    QTest::newRow("untouched, same name: the entry stays")
        << true << u"bob"_s << placeholder << u"旧密码 pw "_s << QStringList();
    // Names are compared ASCII letter case aside: one account, one entry.
    QTest::newRow("untouched, name in capitals: the entry stays")
        << true << u"BOB"_s << placeholder << u"旧密码 pw "_s << QStringList();
    QTest::newRow("untouched, new name: the entry follows")
        << true << u"  robert的店 "_s << placeholder << u"旧密码 pw "_s
        << QStringList{u"read {}"_s, u"write []"_s, u"remove {}"_s};
    QTest::newRow("placeholder with a space is a new password")
        << true << u"bob"_s << placeholder + u' ' << placeholder + u' ' << QStringList{u"write []"_s, u"remove {}"_s};
    QTest::newRow("typed, new name") << true << u"robert"_s << u"new pw"_s << u"new pw"_s
                                     << QStringList{u"write []"_s, u"remove {}"_s};
    QTest::newRow("no keychain: untouched, new name")
        << false << u"robert"_s << placeholder << u"旧密码 pw "_s << QStringList();
    QTest::newRow("no keychain: typed") << false << u"bob"_s << u"new pw"_s << u"new pw"_s << QStringList();
}

void TestAccounts::testModifyPassword()
{
    QFETCH(bool, keychainAvailable);
    QFETCH(QString, newName);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QStringList, keychainAsked);
    if (!keychainAvailable)
        startWithoutKeychain();
    addAccount(u"alice"_s, u"pw-a"_s);
    const AccountRecord bob = addThroughDialog(u"bob"_s, u"旧密码 pw "_s, u"old"_s);
    const QString remark = u"line 1\r\nit's \"quoted\""_s;
    keychain().clearLog();
    // Without a keychain the first password kept in the store was told of; once is enough.
    QCOMPARE(m_prompt->entries().size(), keychainAvailable ? 0 : 1);
    m_prompt->clear();

    const AccountEditor::Outcome outcome = confirm(bob, {newName, typed, remark});
    QVERIFY(outcome.saved);
    QVERIFY(m_prompt->entries().isEmpty());
    QStringList asked;
    for (const QString& entry : keychainAsked)
        asked << QString(entry).replace(u"{}"_s, key(u"bob"_s)).replace(u"[]"_s, key(newName));
    QCOMPARE(keychain().log(), asked);
    const AccountRecord stored = account(bob.uniqid);
    QCOMPARE(stored.userName, newName.trimmed());
    QCOMPARE(stored.remark, remark);
    QCOMPARE(passwordOf(stored), expected);
    QCOMPARE(AccountStore(db()).accounts().size(), 2);
    if (keychainAvailable) {
        QCOMPARE(stored.place, SecretPlace::Keychain);
        QCOMPARE(keychain().entries(), (QMap<QString, QString>{{key(newName), expected}}));
    } else {
        QCOMPARE(stored.place, SecretPlace::Enciphered);
        QVERIFY(keychain().entries().isEmpty());
    }
}

void TestAccounts::testModifyKeychainFails_data()
{
    QTest::addColumn<QString>("failing"); // "read" or "write"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("old password unreadable for the new name: nothing stored")
        << u"read"_s << AccountEditor::passwordPlaceholder() << false
        << QStringList{u"无法从系统钥匙串读取帐号原来的密码,请重新输入密码.\r\n原因: 拒绝访问"_s};
    // The keychain never stands between the user and the account: the store keeps it.
    QTest::newRow("new password refused: enciphered in the store")
        << u"write"_s << u"new pw"_s << true << QStringList{StoredSecrets::keptInStoreNotice(u"拒绝访问"_s)};
}

void TestAccounts::testModifyKeychainFails()
{
    QFETCH(QString, failing);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(QStringList, messages);
    const AccountRecord bob = addThroughDialog(u"bob"_s, u"bob-pw"_s);
    const QString before = dumpAccounts();
    if (failing == u"read"_s)
        keychain().failReads(key(u"bob"_s));
    else
        keychain().failWrites(key(u"robert"_s));

    const AccountEditor::Outcome outcome = confirm(bob, {u"robert"_s, typed, QString()});
    QCOMPARE(outcome.saved, saved);
    QCOMPARE(m_prompt->texts(), messages);
    if (!saved) {
        QCOMPARE(outcome.focus, AccountEditor::Field::Password);
        QCOMPARE(outcome.selectText, true);
        QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
        QCOMPARE(dumpAccounts(), before);
        QCOMPARE(keychain().entries(), (QMap<QString, QString>{{key(u"bob"_s), u"bob-pw"_s}}));
        return;
    }
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Information);
    const AccountRecord robert = account(bob.uniqid);
    QCOMPARE(robert.userName, u"robert"_s);
    QCOMPARE(robert.place, SecretPlace::Enciphered);
    QCOMPARE(passwordOf(robert), typed);
    // The old name's entry went with the password it held.
    QVERIFY(keychain().entries().isEmpty());
}

void TestAccounts::testNewAccountStoresTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("the placeholder") << AccountEditor::passwordPlaceholder();
    QTest::newRow("trailing spaces") << u"pw  "_s;
    QTest::newRow("quote and chinese") << u"it's 密码"_s;
}

void TestAccounts::testNewAccountStoresTypedText()
{
    QFETCH(QString, typed);
    const AccountEditor::Outcome outcome = confirm(AccountRecord(), {u" O'Neil店 "_s, typed, QString()});
    QVERIFY(outcome.saved);
    const QList<AccountRecord> accounts = AccountStore(db()).accounts();
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().userName, u"O'Neil店"_s);
    QCOMPARE(passwordOf(accounts.first()), typed);
}

void TestAccounts::testNewAccountWherePasswordGoes_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<SecretPlace>("place");
    QTest::addColumn<QString>("reason"); // why the store keeps it, as told once; empty: nothing told
    QTest::newRow("keychain") << QString() << SecretPlace::Keychain << QString();
    QTest::newRow("no keychain at the start")
        << u"no keychain"_s << SecretPlace::Enciphered << u"系统钥匙串不可用(no keychain service)"_s;
    QTest::newRow("keychain refuses") << u"refuses"_s << SecretPlace::Enciphered << u"拒绝访问"_s;
    QTest::newRow("keychain fails after a while") << u"fails late"_s << SecretPlace::Enciphered << u"拒绝访问"_s;
    QTest::newRow("keychain never answers")
        << u"never answers"_s << SecretPlace::Enciphered << TimedKeychain::timeoutReason();
}

void TestAccounts::testNewAccountWherePasswordGoes()
{
    QFETCH(QString, trouble);
    QFETCH(SecretPlace, place);
    QFETCH(QString, reason);
    if (trouble == u"no keychain"_s)
        startWithoutKeychain();
    else if (trouble == u"refuses"_s)
        keychain().failWrites(u"/account:"_s);
    else if (trouble == u"fails late"_s) {
        keychain().failWrites(u"/account:"_s);
        keychain().setAnswerDelay(m_ctx->timing().scaled(TimedKeychain::TimeLimitMs) / 3);
    } else if (trouble == u"never answers"_s)
        keychain().hold();
    const QString password = u"carol 的密码"_s;

    const AccountEditor::Outcome outcome = confirm(AccountRecord(), {u"carol"_s, password, u"r"_s});
    QVERIFY(outcome.saved);
    QCOMPARE(m_prompt->texts(),
             reason.isEmpty() ? QStringList() : QStringList{StoredSecrets::keptInStoreNotice(reason)});
    const AccountRecord carol = account(u"carol"_s);
    QCOMPARE(carol.place, place);
    if (place == SecretPlace::Keychain) {
        QCOMPARE(keychain().entries(), (QMap<QString, QString>{{key(u"carol"_s), password}}));
    } else {
        QCOMPARE(StoredSecrets::decipherPassword(carol.password, u"carol"_s), password);
    }

    // The next save in this run does not wait for the keychain again, keeps the password where it can, and
    // says nothing more; a remark alone is saved too.
    m_prompt->clear();
    keychain().clearLog();
    QVERIFY(confirm(AccountRecord(), {u"dave"_s, u"pw-d"_s, QString()}).saved);
    QVERIFY(confirm(carol, {u"carol"_s, AccountEditor::passwordPlaceholder(), u"new remark"_s}).saved);
    QVERIFY(m_prompt->entries().isEmpty());
    QCOMPARE(account(u"dave"_s).place, place);
    QCOMPARE(account(u"carol"_s).remark, u"new remark"_s);
    if (place != SecretPlace::Keychain)
        QCOMPARE(keychain().log().filter(u"write"_s), QStringList());

    // A keychain that answers at last changes nothing the user saw: the store's passwords are read, and the
    // next start moves them.
    keychain().release();
    QTRY_VERIFY(keychain().isIdle());
    QCOMPARE(passwordOf(account(u"carol"_s)), password);
    QCOMPARE(passwordOf(account(u"dave"_s)), u"pw-d"_s);
}

void TestAccounts::testDeleteForgetsKeychainEntries_data()
{
    QTest::addColumn<bool>("keychainRefuses");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("entries go with the accounts") << false << QStringList();
    QTest::newRow("an entry that stays is reported")
        << true << QStringList{u"帐号已删除,但系统钥匙串中这些帐号的密码未能删除: bob\r\n原因: 拒绝访问"_s};
}

void TestAccounts::testDeleteForgetsKeychainEntries()
{
    QFETCH(bool, keychainRefuses);
    QFETCH(QStringList, messages);
    const AccountRecord alice = addAccount(u"alice"_s, u"pw-a"_s); // enciphered in the store, no entry
    const AccountRecord bob = addThroughDialog(u"bob"_s, u"pw-b"_s);
    addThroughDialog(u"carol"_s, u"pw-c"_s);
    if (keychainRefuses)
        keychain().failRemoves(key(u"bob"_s));

    QVERIFY(AccountEditor(*m_ctx).remove({alice, bob}, this));
    // The rows are gone at once; the keychain answers later.
    QCOMPARE(AccountStore(db()).accounts().size(), 1);
    QTRY_VERIFY(keychain().isIdle());
    QCOMPARE(m_prompt->texts(), messages);
    QMap<QString, QString> remaining{{key(u"carol"_s), u"pw-c"_s}};
    if (keychainRefuses)
        remaining.insert(key(u"bob"_s), u"pw-b"_s);
    QCOMPARE(keychain().entries(), remaining);
}

void TestAccounts::testUserList_data()
{
    QTest::addColumn<QString>("lastChosen");
    QTest::addColumn<int>("selected");
    QTest::newRow("matches the second") << u"bob"_s << 1;
    QTest::newRow("matches a name stored with spaces") << u"carol"_s << 2;
    QTest::newRow("no such account") << u"dave"_s << -1;
    QTest::newRow("nothing chosen yet") << QString() << -1;
}

void TestAccounts::testUserList()
{
    QFETCH(QString, lastChosen);
    QFETCH(int, selected);
    const AccountRecord alice = addAccount(u"alice"_s, u"a"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"b"_s);
    // An account whose password is in the keychain carries no stored form.
    SqlUtil::exec(db(),
                  u"INSERT INTO _Account (UserName, Password, remark, PasswordPlace) VALUES (' carol ', '', '', 2)"_s);
    QVERIFY(m_ctx->store().params().SetParam(ParamNo::LastAccount, lastChosen));

    const AccountSelection selection = AccountSelector::GetUserList(db(), m_ctx->store().params());
    QCOMPARE(selection.entries.size(), 3);
    QCOMPARE(selection.entries.at(0).text, u"alice"_s);
    QCOMPARE(selection.entries.at(0).value, alice.password);
    QCOMPARE(selection.entries.at(1).value, bob.password);
    QCOMPARE(selection.entries.at(2).text, u"carol"_s);
    QCOMPARE(selection.entries.at(2).value, QString());
    QCOMPARE(selection.entries.at(1).inKeychain, false);
    QCOMPARE(selection.entries.at(2).inKeychain, true);
    QCOMPARE(selection.selected, selected);
    const CurrentAccount current = selection.current();
    QCOMPARE(current.UserNick, selected < 0 ? QString() : selection.entries.at(selected).text);
    QCOMPARE(current.UserPassword, selected < 0 ? QString() : selection.entries.at(selected).value);
    QCOMPARE(current.UserPasswordInKeychain, selected == 2);
}

void TestAccounts::testChosenAccountDeleted()
{
    addAccount(u"alice"_s, u"a"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"b"_s);
    const Params& params = m_ctx->store().params();
    const AccountSelection before = AccountSelector::GetUserList(db(), params);
    const CurrentAccount chosen = AccountSelector::chooseAccount(params, before.entries.at(1));
    QCOMPARE(chosen.UserNick, u"bob"_s);
    QCOMPARE(chosen.UserPassword, bob.password);
    QCOMPARE(params.GetParam(ParamNo::LastAccount), u"bob"_s);

    AccountStore(db()).remove({bob.uniqid});
    const AccountSelection after = AccountSelector::GetUserList(db(), params);
    QCOMPARE(after.entries.size(), 1);
    QCOMPARE(after.selected, -1);
    QVERIFY(after.current().UserNick.isEmpty());
    QVERIFY(after.current().UserPassword.isEmpty());
}

void TestAccounts::testAppKeyRefusedWhileChecked_data()
{
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<AppKeyConfig::Field>("focus");
    const auto Key = AppKeyConfig::Field::AppKey;
    QTest::newRow("blank key") << u"  "_s << u"s"_s << u"请输入淘宝 App Key 值."_s << Key;
    QTest::newRow("key checked before secret") << QString() << QString() << u"请输入淘宝 App Key 值."_s << Key;
    QTest::newRow("letters") << u"1234567a"_s << u"s"_s << u"输入的 App Key 值,格式不正确."_s << Key;
    QTest::newRow("leading dot") << u".12345678"_s << u"s"_s << u"输入的 App Key 值,格式不正确."_s << Key;
    QTest::newRow("trailing dot") << u"12345678."_s << u"s"_s << u"输入的 App Key 值,格式不正确."_s << Key;
    QTest::newRow("blank secret") << u"12345678"_s << u" "_s << u"请输入淘宝 App Secret 值."_s
                                  << AppKeyConfig::Field::AppSecret;
}

void TestAccounts::testAppKeyRefusedWhileChecked()
{
    QFETCH(QString, appKey);
    QFETCH(QString, secret);
    QFETCH(QString, warning);
    QFETCH(AppKeyConfig::Field, focus);
    AppCredentials::fillApiRecord(m_ctx->app(), {}, m_ctx->endpoints());
    const TTBAPP before = m_ctx->app();
    const QString rowBefore = appKeyRow();

    const AppKeyConfig::Outcome refused = confirmAppKey({true, appKey, secret});
    QVERIFY(!refused.saved);
    QCOMPARE(refused.focus, focus);
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, warning);
    QCOMPARE(appKeyRow(), rowBefore);
    QCOMPARE(m_ctx->app().AppKey, before.AppKey);
    QCOMPARE(m_ctx->app().AppSecret, before.AppSecret);

    // The same texts pass while the custom key is not chosen, and are stored as typed (trimmed), a secret in
    // the keychain.
    m_prompt->clear();
    QVERIFY(confirmAppKey({false, appKey, secret}).saved);
    QCOMPARE(appKeyRow(), u"0|"_s + appKey.trimmed() + (secret.trimmed().isEmpty() ? u"||0"_s : u"|#|2"_s));
    QCOMPARE(appSecretKept(), secret.trimmed());
    QCOMPARE(m_prompt->last().text, u"配置完成,请确认"_s);
}

void TestAccounts::testAppKeyStoredAndSwitchedAtOnce_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedSecret");
    QTest::newRow("custom key, trimmed") << true << u"12345678"_s << u"abcdef"_s;
    QTest::newRow("unchecked: built-in defaults") << false << QString::fromUtf16(BuildSettings::DefaultAppKey)
                                                  << QString::fromUtf16(BuildSettings::DefaultAppSecret);
}

void TestAccounts::testAppKeyStoredAndSwitchedAtOnce()
{
    QFETCH(bool, use);
    QFETCH(QString, expectedKey);
    QFETCH(QString, expectedSecret);
    // Start from the opposite choice, so that the switch is seen.
    SqlUtil::exec(db(), u"UPDATE _AppKey SET bCheck = ?, appkey = '87654321', AppSecret = 'old'"_s, {use ? 0 : 1});
    AppCredentials::fillApiRecord(m_ctx->app(), AppCredentials::readAppKeyRow(db()), m_ctx->endpoints());
    const QString containerBefore = m_ctx->app().ContainerURL;

    const AppKeyConfig::Outcome outcome = confirmAppKey({use, u" 12345678 "_s, u" abcdef "_s});
    QVERIFY(outcome.saved);
    QCOMPARE(appKeyRow(), (use ? u"1"_s : u"0"_s) + u"|12345678|#|2"_s);
    QCOMPARE(keychain().entries(), (QMap<QString, QString>{{appSecretKey(), u"abcdef"_s}}));
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Information);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, u"配置完成,请确认"_s);
    QCOMPARE(m_ctx->app().AppKey, expectedKey);
    QCOMPARE(m_ctx->app().AppSecret, expectedSecret);

    // The container address follows when the dialog closes.
    QCOMPARE(m_ctx->app().ContainerURL, containerBefore);
    AppKeyConfig::rebuildContainerUrl(*m_ctx);
    QCOMPARE(m_ctx->app().ContainerURL, u"http://127.0.0.1:9/container?appkey="_s + expectedKey);
}

void TestAccounts::testAppKeySecretKeptOrReplaced_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trouble"); // "", "unreadable", "refused", "never answers"
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("kept"); // the app secret read back
    QTest::addColumn<QString>("inUse"); // the record's app secret afterwards
    QTest::addColumn<QStringList>("messages");
    const QString placeholder = AppKeyConfig::secretPlaceholder();
    const QString builtIn = QString::fromUtf16(BuildSettings::DefaultAppSecret);
    const QString done = u"配置完成,请确认"_s;
    QTest::newRow("kept and used: read from the keychain")
        << true << placeholder << QString() << true << u"1|12345678|#|2"_s << u"old secret"_s << u"old secret"_s
        << QStringList{done};
    QTest::newRow("kept, built-in key in use") << false << placeholder << QString() << true << u"0|12345678|#|2"_s
                                               << u"old secret"_s << builtIn << QStringList{done};
    QTest::newRow("kept but unreadable: nothing stored")
        << true << placeholder << u"unreadable"_s << false << u"0|87654321|#|2"_s << u"old secret"_s << u"before"_s
        << QStringList{u"无法从系统钥匙串读取原来的 App Secret,请重新输入.\r\n原因: 拒绝访问"_s};
    QTest::newRow("emptied: nothing kept")
        << false << QString() << QString() << true << u"0|12345678||0"_s << QString() << builtIn << QStringList{done};
    // The keychain never keeps the user from saving: the store keeps the secret enciphered, never as typed.
    QTest::newRow("typed but refused: enciphered in the store, old entry gone")
        << true << u"new secret"_s << u"refused"_s << true << u"1|12345678|*|1"_s << u"new secret"_s << u"new secret"_s
        << QStringList{done, StoredSecrets::keptInStoreNotice(u"拒绝访问"_s)};
    QTest::newRow("typed, keychain never answers: enciphered in the store")
        << true << u"new secret"_s << u"never answers"_s << true << u"1|12345678|*|1"_s << u"new secret"_s
        << u"new secret"_s << QStringList{done, StoredSecrets::keptInStoreNotice(TimedKeychain::timeoutReason())};
}

void TestAccounts::testAppKeySecretKeptOrReplaced()
{
    QFETCH(bool, use);
    QFETCH(QString, typed);
    QFETCH(QString, trouble);
    QFETCH(bool, saved);
    QFETCH(QString, row);
    QFETCH(QString, kept);
    QFETCH(QString, inUse);
    QFETCH(QStringList, messages);
    // A custom secret kept in the keychain, the built-in key in use.
    QVERIFY(confirmAppKey({false, u"87654321"_s, u"old secret"_s}).saved);
    m_prompt->clear();
    m_ctx->app().AppSecret = u"before"_s;
    if (trouble == u"unreadable"_s)
        keychain().failReads(appSecretKey());
    else if (trouble == u"refused"_s)
        keychain().failWrites(appSecretKey());
    else if (trouble == u"never answers"_s)
        keychain().hold();

    const AppKeyConfig::Outcome outcome = confirmAppKey({use, u"12345678"_s, typed});
    QCOMPARE(outcome.saved, saved);
    if (!saved)
        QCOMPARE(outcome.focus, AppKeyConfig::Field::AppSecret);
    QCOMPARE(m_prompt->texts(), messages);
    // The enciphered form is no fixed text: "*" stands for it.
    QString stored = appKeyRow();
    if (row.contains(u'*')) {
        QStringList fields = stored.split(u'|');
        QVERIFY(!fields.value(2).isEmpty() && !fields.value(2).contains(u"secret"_s));
        fields[2] = u"*"_s;
        stored = fields.join(u'|');
    }
    QCOMPARE(stored, row);
    keychain().failReads(QString());
    // What answers late changes nothing the user saw.
    keychain().release();
    QTRY_VERIFY(keychain().isIdle());
    QCOMPARE(appSecretKept(), kept);
    QCOMPARE(m_ctx->app().AppSecret, inUse);
    // An entry the row no longer names is gone.
    if (row.endsWith(u"|1"_s) || row.endsWith(u"|0"_s))
        QVERIFY(keychain().entries().isEmpty());
}

void TestAccounts::testAppKeyLoad_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as typed in an older store") << u" s3 "_s << 0 << AppKeyConfig::secretPlaceholder();
    QTest::newRow("in the keychain") << QString() << 2 << AppKeyConfig::secretPlaceholder();
    QTest::newRow("none") << QString() << 0 << QString();
}

void TestAccounts::testAppKeyLoad()
{
    QFETCH(QString, secret);
    QFETCH(int, place);
    QFETCH(QString, shown);
    SqlUtil::exec(db(), u"UPDATE _AppKey SET bCheck = 1, appkey = ' 12345678 ', AppSecret = ?, SecretPlace = ?"_s,
                  {secret, place});
    const AppCredentials::AppKeyRow row = AppKeyConfig(*m_ctx).load();
    QVERIFY(row.use);
    QCOMPARE(row.appKey, u"12345678"_s);
    // A kept secret never leaves where it is kept to be shown.
    QCOMPARE(row.appSecret, shown);
}

void TestAccounts::testOpenPlatformUrl_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << u"http://open.taobao.com"_s << true;
    QTest::newRow("https") << u"https://open.example/x"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAccounts::testOpenPlatformUrl()
{
    QFETCH(QString, setting);
    QFETCH(bool, opened);
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.openUrl = setting;
    const QUrl url = AppKeyConfig::openPlatformUrl(endpoints);
    QCOMPARE(url.isValid(), opened);
    if (opened)
        QCOMPARE(url.toString(), setting);
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
