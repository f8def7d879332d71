// The main window's login button against the simulator: the password read from the keychain fills the login
// page; the shop actions, the account selector and the button caption follow the login and the log-out.
#include "FakeMarket.h"
#include "accounts/AccountPassword.h"
#include "app/TfrmMain.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainLogin : public QObject
{
    Q_OBJECT

public:
    // Qt WebEngine needs shared OpenGL contexts, set before the application object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void testLoginAndLogout();
};

void TestMainLogin::testLoginAndLogout()
{
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    const QString nick = u"青竹小铺"_s;
    const QString password = market.catalogue().findAccount(nick)->password;
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()), 1.0);
    QVERIFY(test.isOpen());
    SqlUtil::exec(test.db(), u"INSERT INTO _Account (UserName, Password) VALUES (?, ?)"_s,
                  {nick, AccountPassword::storedForm(password, nick).value});
    test.ctx().store().params().SetParam(ParamNo::LastAccount, nick);
    // The next start moves the password into the keychain: the login reads it from there.
    QVERIFY(test.reopen());
    QCOMPARE(SqlUtil::scalar(test.db(), u"SELECT PasswordPlace FROM _Account"_s).toInt(), 2);
    QCOMPARE(test.keychain().entries().size(), 1);
    QCOMPARE(test.keychain().entries().first(), password);

    TfrmMain window(test.ctx());
    window.show();
    auto* login = window.findChild<QAction*>(u"_Login"_s);
    auto* users = window.findChild<QComboBox*>(u"_users"_s);
    QTRY_COMPARE(users->currentText(), nick);
    QVERIFY(!window.findChild<QAction*>(u"_Upload"_s)->isEnabled());

    // The window opens loading its lists; commands wait for that.
    QTRY_VERIFY(!isBusy(test.ctx()));
    login->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(login->text() == u"注销登录"_s || !test.prompt().entries().isEmpty(), 60000);
    QCOMPARE(login->text(), u"注销登录"_s);
    QVERIFY(!test.ctx().app().SessionKey.isEmpty());
    bool issued = false;
    for (const fakemarket::Session& session : market.issuedSessions())
        issued = issued || session.session == test.ctx().app().SessionKey;
    QVERIFY(issued);
    QVERIFY(!users->isEnabled());
    // The login reloads the lists, and the page controls are off until they are in.
    QTRY_VERIFY(!isBusy(test.ctx()));
    for (const QString& name : {u"_Upload"_s, u"NUpload"_s, u"NDownload"_s, u"_listing"_s, u"_UserGrade"_s})
        QVERIFY2(window.findChild<QAction*>(name)->isEnabled(), qPrintable(name));
    QVERIFY(window.findChild<QWidget*>(u"_inventory"_s)->isEnabled());
    QVERIFY(!window.findChild<QAction*>(u"_updateprice"_s)->isEnabled());
    QVERIFY(!test.ctx().debugLog().text().contains(test.ctx().app().SessionKey));

    test.prompt().queue(true);
    login->trigger();
    QCOMPARE(test.prompt().last().text, u"是否要注销登录?"_s);
    QCOMPARE(login->text(), u"登录"_s);
    QVERIFY(test.ctx().app().SessionKey.isEmpty());
    QVERIFY(users->isEnabled());
    QVERIFY(!window.findChild<QAction*>(u"_Upload"_s)->isEnabled());
    QVERIFY(!window.findChild<QWidget*>(u"_inventory"_s)->isEnabled());
}

QTEST_MAIN(TestMainLogin)
#include "tst_mainlogin.moc"
