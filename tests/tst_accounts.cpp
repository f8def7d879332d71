#include "BuildSettings.h"
#include "accounts/AccountEditor.h"
#include "accounts/AccountPassword.h"
#include "accounts/AccountSelector.h"
#include "accounts/AccountStore.h"
#include "accounts/AppKeyConfig.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AccountEditor::Field)
Q_DECLARE_METATYPE(AppKeyConfig::Field)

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
    void testNewAccountStoresTypedText_data();
    void testNewAccountStoresTypedText();
    void testUserList_data();
    void testUserList();
    void testChosenAccountDeleted();
    void testAppKeyRefusedWhileChecked_data();
    void testAppKeyRefusedWhileChecked();
    void testAppKeyStoredAndSwitchedAtOnce_data();
    void testAppKeyStoredAndSwitchedAtOnce();
    void testAppKeyLoadTrimmed();
    void testOpenPlatformUrl_data();
    void testOpenPlatformUrl();

private:
    QSqlDatabase db() const { return m_ctx->store().db(); }
    // An account stored as the dialog stores it.
    AccountRecord addAccount(const QString& userName, const QString& password, const QString& remark = {});
    AccountRecord account(qint64 uniqid) const;
    QString dumpAccounts() const;
    QString appKeyRow() const;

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

AccountRecord TestAccounts::addAccount(const QString& userName, const QString& password, const QString& remark)
{
    AccountRecord record{0, userName, AccountPassword::storedForm(password, userName).value, remark};
    record.uniqid = AccountStore(db()).insert(record);
    return record;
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
        lines << QString::number(a.uniqid) + u'|' + a.userName + u'|' + a.password + u'|' + a.remark;
    return lines.join(u'\n');
}

QString TestAccounts::appKeyRow() const
{
    QSqlQuery q = SqlUtil::exec(db(), u"SELECT bCheck, appkey, AppSecret FROM _AppKey"_s);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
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

    const AccountEditor::Outcome outcome
        = AccountEditor(db(), *m_prompt).confirm(modifyBob ? bob : AccountRecord(), {userName, password, u"r"_s});
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.focus, focus);
    QCOMPARE(outcome.selectText, selectText);
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, warning);
    QCOMPARE(dumpAccounts(), before);
}

void TestAccounts::testModifyPassword_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    const QString placeholder = AccountEditor::passwordPlaceholder();
    QTest::newRow("untouched, same name") << u"bob"_s << placeholder << u"旧密码 pw "_s;
    QTest::newRow("untouched, new name") << u"  robert的店 "_s << placeholder << u"旧密码 pw "_s;
    QTest::newRow("placeholder with a space is a new password") << u"bob"_s << placeholder + u' ' << placeholder + u' ';
    QTest::newRow("typed, new name") << u"robert"_s << u"new pw"_s << u"new pw"_s;
}

void TestAccounts::testModifyPassword()
{
    QFETCH(QString, newName);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    addAccount(u"alice"_s, u"pw-a"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"旧密码 pw "_s, u"old"_s);
    const QString remark = u"line 1\r\nit's \"quoted\""_s;

    const AccountEditor::Outcome outcome = AccountEditor(db(), *m_prompt).confirm(bob, {newName, typed, remark});
    QVERIFY(outcome.saved);
    QVERIFY(m_prompt->entries().isEmpty());
    const AccountRecord stored = account(bob.uniqid);
    QCOMPARE(stored.userName, newName.trimmed());
    QCOMPARE(stored.remark, remark);
    QCOMPARE(AccountPassword::readPassword(stored.password, stored.userName), expected);
    QCOMPARE(AccountStore(db()).accounts().size(), 2);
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
    const AccountEditor::Outcome outcome
        = AccountEditor(db(), *m_prompt).confirm(AccountRecord(), {u" O'Neil店 "_s, typed, QString()});
    QVERIFY(outcome.saved);
    const QList<AccountRecord> accounts = AccountStore(db()).accounts();
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().userName, u"O'Neil店"_s);
    QCOMPARE(AccountPassword::readPassword(accounts.first().password, u"O'Neil店"_s), typed);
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
    SqlUtil::exec(db(), u"INSERT INTO _Account (UserName, Password, remark) VALUES (' carol ', 'xyz', '')"_s);
    QVERIFY(m_ctx->store().params().SetParam(ParamNo::LastAccount, lastChosen));

    const AccountSelection selection = AccountSelector::GetUserList(db(), m_ctx->store().params());
    QCOMPARE(selection.entries.size(), 3);
    QCOMPARE(selection.entries.at(0).text, u"alice"_s);
    QCOMPARE(selection.entries.at(0).value, alice.password);
    QCOMPARE(selection.entries.at(1).value, bob.password);
    QCOMPARE(selection.entries.at(2).text, u"carol"_s);
    QCOMPARE(selection.selected, selected);
    const CurrentAccount current = selection.current();
    QCOMPARE(current.UserNick, selected < 0 ? QString() : selection.entries.at(selected).text);
    QCOMPARE(current.UserPassword, selected < 0 ? QString() : selection.entries.at(selected).value);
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

    const AppKeyConfig::Outcome refused = AppKeyConfig(*m_ctx).confirm({true, appKey, secret});
    QVERIFY(!refused.saved);
    QCOMPARE(refused.focus, focus);
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, warning);
    QCOMPARE(appKeyRow(), rowBefore);
    QCOMPARE(m_ctx->app().AppKey, before.AppKey);
    QCOMPARE(m_ctx->app().AppSecret, before.AppSecret);

    // The same texts pass while the custom key is not chosen, and are stored as typed (trimmed).
    m_prompt->clear();
    QVERIFY(AppKeyConfig(*m_ctx).confirm({false, appKey, secret}).saved);
    QCOMPARE(appKeyRow(), u"0|"_s + appKey.trimmed() + u'|' + secret.trimmed());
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

    const AppKeyConfig::Outcome outcome = AppKeyConfig(*m_ctx).confirm({use, u" 12345678 "_s, u" abcdef "_s});
    QVERIFY(outcome.saved);
    QCOMPARE(appKeyRow(), (use ? u"1"_s : u"0"_s) + u"|12345678|abcdef"_s);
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

void TestAccounts::testAppKeyLoadTrimmed()
{
    SqlUtil::exec(db(), u"UPDATE _AppKey SET bCheck = 1, appkey = ' 12345678 ', AppSecret = ' s3 '"_s);
    const AppCredentials::AppKeyRow row = AppKeyConfig(*m_ctx).load();
    QVERIFY(row.use);
    QCOMPARE(row.appKey, u"12345678"_s);
    QCOMPARE(row.appSecret, u"s3"_s);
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
