#include "FakeMarket.h"
#include "accounts/LoginBrowser.h"
#include "accounts/LoginFlow.h"
#include "accounts/LoginPanels.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"

#include <QFrame>
#include <QLabel>
#include <QTcpServer>
#include <QWebEngineView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Nick = u"青竹小铺"_s;
// Reaches the page through a script: quotes, backslashes and markers must arrive unchanged (a password
// field drops line breaks by itself).
const QString Password = u"a\"b'c\\d</script>%1 密"_s;
constexpr int PageTimeoutMs = 60000; // the first page also starts the browser engine
} // namespace

// The real browser adapter and the login flow against the in-process simulator, whose pages are served
// byte for byte: a flow that matched its markers against the engine's serialisation would fail here.
class TestLoginWeb : public QObject
{
    Q_OBJECT

public:
    // Qt WebEngine needs shared OpenGL contexts, set before the application object exists.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init();
    void cleanup();
    void testLogin_data();
    void testLogin();
    void testUnreachableContainer();
    void testCloseLabel();

private:
    QString diagnostics() const;
    QList<fakemarket::LoggedRequest> loginPosts() const;

    MemoryKeychain m_keychain;
    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<Timing> m_timing;
    std::unique_ptr<MockClock> m_clock;
    std::unique_ptr<TADOMain> m_store;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<QWidget> m_host;
    LoginPanels* m_panels = nullptr;
    std::unique_ptr<LoginFlow> m_flow;
    QString passwordKey() const { return StoredSecrets::accountKey(m_ctx->store().params(), Nick); }
};

void TestLoginWeb::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_timing = std::make_unique<Timing>();
    m_clock = std::make_unique<MockClock>();
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.restUrl = m_market->restUrl();
    endpoints.loginUrl = m_market->loginUrl();
    endpoints.containerUrl = m_market->containerUrl();
    endpoints.container2Url = m_market->container2Url();
    // The login never reads the store: an unopened one will do.
    m_store = std::make_unique<TADOMain>(*m_prompt);
    m_ctx = std::make_unique<AppContext>(*m_prompt, *m_timing, *m_clock, endpoints, AppPaths(), *m_store, m_keychain);
    m_ctx->app().ContainerURL = endpoints.containerUrl + u"?appkey=12345678"_s;
    m_ctx->app().UserNick = Nick;
    // The account's password is in the keychain.
    m_ctx->app().UserPassword.clear();
    m_ctx->app().UserPasswordInKeychain = true;
    m_ctx->debugLog().setVisible(true);

    m_host = std::make_unique<QWidget>();
    m_host->resize(1000, 700);
    m_panels = new LoginPanels(m_host.get());
    m_keychain.clearLog();
    m_flow = std::make_unique<LoginFlow>(*m_ctx, m_panels->containerBrowser(), m_panels->loginBrowser());
    // What the main window does with the panel requests.
    connect(m_flow.get(), &LoginFlow::panelRaiseRequested, m_panels, &LoginPanels::bringToFront);
    connect(m_flow.get(), &LoginFlow::panelLowerRequested, m_panels, &LoginPanels::sendBehind);
    connect(m_flow.get(), &LoginFlow::panelHeightsRequested, m_panels, &LoginPanels::setHeights);
    connect(m_flow.get(), &LoginFlow::panelCentreRequested, m_panels, [this] { m_panels->centreIn(m_host->size()); });
    connect(m_panels, &LoginPanels::closeClicked, m_flow.get(), &LoginFlow::CloseLabelClick);
}

void TestLoginWeb::cleanup()
{
    m_flow.reset();
    m_host.reset();
    m_ctx.reset();
    m_market.reset();
}

QString TestLoginWeb::diagnostics() const
{
    QStringList pages;
    for (const fakemarket::LoggedRequest& request : m_market->pageRequests())
        pages << request.httpMethod + u' ' + request.path;
    return u"messages: "_s + m_prompt->texts().join(u" | "_s) + u"\npages: "_s + pages.join(u", "_s)
        + u"\ndebug view:\n"_s + m_ctx->debugLog().text();
}

void TestLoginWeb::testLogin_data()
{
    QTest::addColumn<bool>("authorizationPage");
    QTest::addColumn<QString>("password");
    QTest::newRow("container, login form, result, then short authorization") << false << Password;
    QTest::newRow("authorization page confirmed by the user in the panel") << true << Password;
    // The answer to the form post cannot be fetched again: read from the document, it still shows the captcha
    // (a fetch would get a fresh login form, filled and posted again and again).
    QTest::newRow("wrong password: the captcha page is left to the user") << false << u"wrong"_s;
}

void TestLoginWeb::testLogin()
{
    QFETCH(bool, authorizationPage);
    QFETCH(QString, password);
    fakemarket::LoginPlan plan;
    plan.authorization = authorizationPage;
    QVERIFY(m_market->setAccountLoginPlan(Nick, plan));
    m_market->catalogue().findAccount(Nick)->password = Password;
    m_keychain.setEntry(passwordKey(), password);

    m_flow->LoginClick();
    // The flow stops either with a page for the user, a message or the login; a message ends the wait early.
    const bool userTurn = authorizationPage || password != Password;
    const auto reached = [&] { return userTurn ? m_panels->isInFront() : m_flow->isLoggedIn(); };
    QTRY_VERIFY_WITH_TIMEOUT(reached() || !m_prompt->entries().isEmpty(), PageTimeoutMs);
    QVERIFY2(reached(), qPrintable(diagnostics()));
    QVERIFY(!m_ctx->targetBusy().isVisible());
    QCOMPARE(m_keychain.log(), QStringList{u"read "_s + passwordKey()});
    // What the login page received: the account, the password from the keychain, and the safe-login box unchecked
    // (its "checked" attribute set, then clicked).
    const QList<fakemarket::LoggedRequest> posts = loginPosts();
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.at(0).params.value(u"TPL_username"_s), Nick);
    QCOMPARE(posts.at(0).params.value(u"TPL_password"_s), password);
    QVERIFY(!posts.at(0).params.contains(u"J_SafeLoginCheck"_s));
    if (password != Password) {
        QVERIFY(!m_flow->isLoggedIn());
        QVERIFY(m_market->issuedSessions().isEmpty());
        return;
    }

    if (authorizationPage) {
        QCOMPARE(m_panels->size(), QSize(LoginPanels::PanelWidth, LoginFlow::TallPanelHeight));
        QCOMPARE(m_panels->pos(), QPoint(276, 44)); // (1000 - 447) / 2 = 276.5 and (700 - 613) / 2 = 43.5, to even
        // The user confirms in the page.
        m_panels->loginBrowser().clickElement(u"J_AuthorizeSubmit"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_flow->isLoggedIn() || !m_prompt->entries().isEmpty(), PageTimeoutMs);
        QVERIFY2(m_flow->isLoggedIn(), qPrintable(diagnostics()));
    }

    const QList<fakemarket::Session> issued = m_market->issuedSessions();
    QCOMPARE(issued.size(), 1);
    QCOMPARE(m_ctx->app().SessionKey, issued.at(0).session);
    QCOMPARE(issued.at(0).nick, Nick);
    QVERIFY(m_prompt->entries().isEmpty());
    QVERIFY(!m_ctx->targetBusy().isVisible());
    QCOMPARE(m_ctx->targetBusy().caption(), u"登录成功.(青竹小铺)"_s);

    if (!authorizationPage) {
        // The login browser keeps the login's cookies: the wider scope needs no new login.
        m_flow->UserGradeClick();
        QTRY_VERIFY2_WITH_TIMEOUT(!m_prompt->entries().isEmpty(), qPrintable(diagnostics()), PageTimeoutMs);
        QCOMPARE(m_prompt->texts(), QStringList{u"成功获取短授权,你将拥有更新商品价格的权限,请确认."_s});
        const QList<fakemarket::Session> afterShort = m_market->issuedSessions();
        QCOMPARE(afterShort.size(), 2);
        QVERIFY(afterShort.at(1).shortAuthorization);
        QCOMPARE(m_ctx->app().SessionKey, afterShort.at(1).session);
        QVERIFY(m_flow->isLoggedIn());
    }

    const QString debug = m_ctx->debugLog().text();
    QVERIFY(debug.contains(u"SessionKey: ********"_s));
    for (const fakemarket::Session& session : m_market->issuedSessions())
        QVERIFY2(!debug.contains(session.session), qPrintable(debug));
}

void TestLoginWeb::testUnreachableContainer()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    m_ctx->app().ContainerURL = u"http://127.0.0.1:%1/container?appkey=12345678"_s.arg(port);

    m_flow->LoginClick();
    QTRY_VERIFY_WITH_TIMEOUT(!m_prompt->entries().isEmpty(), PageTimeoutMs);
    QCOMPARE(m_prompt->texts(), QStringList{u"无法正常访问互联网,请检查网络是否正常."_s});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    QVERIFY(!m_ctx->targetBusy().isVisible());
    QVERIFY(!m_flow->isLoggedIn());
}

void TestLoginWeb::testCloseLabel()
{
    auto* panel = m_host->findChild<QFrame*>(u"_PanelWebBrowser1"_s);
    auto* browser = m_host->findChild<QWebEngineView*>(u"_WebBrowser"_s);
    auto* framePanel = m_host->findChild<QFrame*>(u"_PanelWebBrowser2"_s);
    auto* close = m_host->findChild<QLabel*>(u"_LoginClose"_s);
    QVERIFY(panel && browser && framePanel && close);
    QVERIFY(m_host->findChild<QWebEngineView*>(u"_WebBrowserFrame"_s));
    QCOMPARE(close->text(), u"关闭"_s);
    QVERIFY(close->x() > LoginPanels::PanelWidth / 2 && close->geometry().right() < LoginPanels::PanelWidth);
    m_host->show();
    m_panels->setHeights(LoginFlow::TallPanelHeight, LoginFlow::TallBrowserHeight);
    m_panels->bringToFront();
    QVERIFY(panel->isVisible());
    QVERIFY(!framePanel->isVisible());
    QCOMPARE(browser->size(), QSize(LoginPanels::BrowserWidth, LoginFlow::TallBrowserHeight));
    QSignalSpy refresh(m_flow.get(), &LoginFlow::targetRefreshRequested);

    QTest::mouseClick(close, Qt::LeftButton);

    QVERIFY(!m_panels->isInFront());
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->size(), QSize(LoginPanels::PanelWidth, LoginFlow::PanelHeight));
    QCOMPARE(browser->size(), QSize(LoginPanels::BrowserWidth, LoginFlow::BrowserHeight));
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(refresh.at(0).at(0).toString(), QString());
}

QList<fakemarket::LoggedRequest> TestLoginWeb::loginPosts() const
{
    QList<fakemarket::LoggedRequest> posts;
    for (const fakemarket::LoggedRequest& request : m_market->pageRequests()) {
        if (request.httpMethod == u"POST"_s && request.path == u"/member/login.jhtml"_s)
            posts << request;
    }
    return posts;
}

QTEST_MAIN(TestLoginWeb)
#include "tst_loginweb.moc"
