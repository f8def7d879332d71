/*
 * Tests the login flow against two scripted browsers (the container and the login one), a scripted
 * prompt, an in-memory keychain and a mock clock. Each test gets a fresh context and flow from
 * init and drives them with Steps passed through deliver(). A step completes a document in one
 * browser or clicks login, and deliver() then waits until both browsers and the keychain have no
 * queued answer left. Results are read from the commands the login browser received, the prompt
 * entries, the window signals recorded in order, the session key, the busy panel and its captions.
 * A message handler installed once for the whole run captures log output so verifyNoKeyInClear can
 * check that keys and the password never appear as text.
 */
#include "accounts/LoginBrowser.h"
#include "accounts/LoginFlow.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Key and OldKey are session keys; verifyNoKeyInClear checks that neither shows up in the debug
// log, prompts, captions or log messages.
const QString Key = u"6100SECRETKEY0001"_s;
const QString OldKey = u"6100OLDKEY0000002"_s;
const QString Nick = u"青竹小铺"_s;
const QString Password = u"青竹的 pw"_s;
// ContainerUrl is the configured container address with its appkey query; the short-authorization
// rows expect the login browser to be navigated to ShortContainerUrl, which adds a scope.
const QString ContainerUrl = u"http://container.test/container?appkey=12345678"_s;
const QString ShortContainerUrl = ContainerUrl + u"&scope=item,usergrade"_s;
const QString AlternateUrl = u"http://container2.test/container?appkey=12345678"_s;
// LoginAddress is the frame source the first container page names; OtherLoginAddress is the one a
// later container page names.
const QString LoginAddress = u"https://login.test/member/login.jhtml?style=mini&redirect_url=http%3A%2F%2Fc"_s;
const QString OtherLoginAddress = u"https://login.test/member/login.jhtml?style=other"_s;
// Login page with a TPL_username field; a document like this is what the flow fills in.
const QString LoginPage = u"<html><body><form><input name=\"TPL_username\"></form></body></html>"_s;

// Container page with a login iframe written exactly like this; the row "container page without
// the login frame" shows that an iframe written otherwise is not taken as the login frame.
QString framePage(const QString& address)
{
    return u"<html><body><iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" src=\""_s + address
        + u"\"></iframe></body></html>"_s;
}

// Result page with the query in a PRE block; sessionKeyOf takes top_session from it, and the rows
// show that without a '&' after the key it yields an empty key.
QString resultPage(const QString& pre)
{
    return u"<html><body><PRE>"_s + pre + u"</PRE></body></html>"_s;
}

// The commands a full fill sends, in order: navigate, user name, safe-login box checked and
// clicked, password, submit. fill.mid(0, 3) is the part sent before a missing safe-login box stops
// it.
QStringList fillCommands(const QString& address)
{
    return {
        u"navigate "_s + address,    u"value TPL_username="_s + Nick,     u"attribute J_SafeLoginCheck checked=true"_s,
        u"click J_SafeLoginCheck"_s, u"value TPL_password="_s + Password, u"click J_SubmitStatic"_s};
}

// A browser that records its commands and completes them later, as a real one does.
class ScriptedBrowser : public LoginBrowser
{
    Q_OBJECT

public:
    // Every command as text, in the order received.
    QStringList commands;
    // Commands naming one of these still finish, but report the element as not found.
    QStringList missingElements;
    // Count of queued completions not yet delivered; isIdle is true only at zero.
    int outstanding = 0;
    // Highest value outstanding has reached. For example, two commands sent without waiting for
    // the first would push it to 2 and fail the check in testPageSequences.
    int maxOutstanding = 0;

    // Navigation is only recorded and finishes nothing; documents arrive only through complete().
    void navigate(const QString& url) override { commands << u"navigate "_s + url; }
    void setElementValue(const QString& nameOrId, const QString& value) override
    {
        commands << u"value "_s + nameOrId + u'=' + value;
        finishLater(nameOrId);
    }
    void setElementAttribute(const QString& nameOrId, const QString& attribute, const QString& value) override
    {
        commands << u"attribute "_s + nameOrId + u' ' + attribute + u'=' + value;
        finishLater(nameOrId);
    }
    void clickElement(const QString& nameOrId) override
    {
        commands << u"click "_s + nameOrId;
        finishLater(nameOrId);
    }
    void endCookieSession() override
    {
        commands << u"endCookieSession"_s;
        ++outstanding;
        // The completion is queued so cookieSessionEnded arrives after endCookieSession has
        // returned, which lets a test see that nothing was navigated in between.
        QMetaObject::invokeMethod(
            this,
            [this] {
                --outstanding;
                emit cookieSessionEnded();
            },
            Qt::QueuedConnection);
    }

    bool isIdle() const { return outstanding == 0; }
    // Lets the test play the page the browser would load: the flow sees it as documentCompleted.
    void complete(const QString& address, const QString& source, const QString& body)
    {
        emit documentCompleted(address, source, body);
    }

private:
    // Queued answer for an element command. outstanding is raised before maxOutstanding is taken,
    // so the maximum counts the command just sent.
    void finishLater(const QString& nameOrId)
    {
        maxOutstanding = std::max(maxOutstanding, ++outstanding);
        const bool found = !missingElements.contains(nameOrId);
        QMetaObject::invokeMethod(
            this,
            [this, nameOrId, found] {
                --outstanding;
                emit elementCommandFinished(nameOrId, found);
            },
            Qt::QueuedConnection);
    }
};

// One event of a scripted login: a completed document in one of the browsers, or a click on _Login.
struct Step
{
    // Container and Login complete a document in that browser; LoginClick calls
    // LoginFlow::LoginClick.
    enum Kind { Container, Login, LoginClick };
    Kind kind = Container;
    QString address;
    QString source;
    QString body; // the source when empty
};
using Steps = QList<Step>;

Step container(const QString& address, const QString& source)
{
    return {Step::Container, address, source, QString()};
}

// Leaving body empty makes deliver use the source as the body; the container error rows pass a
// separate body.
Step login(const QString& address, const QString& source, const QString& body = QString())
{
    return {Step::Login, address, source, body};
}

Step loginClick()
{
    return {Step::LoginClick, QString(), QString(), QString()};
}

// Every Qt log message since the last init. g_testLogHandler keeps the handler that was installed
// before, so output still reaches it.
QStringList g_logMessages;
QtMessageHandler g_testLogHandler = nullptr;

// Records the message, then hands it on to the earlier handler when there was one.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_logMessages << message;
    if (g_testLogHandler)
        g_testLogHandler(type, context, message);
}

} // namespace

// Needed so Steps can be a QTest data column.
Q_DECLARE_METATYPE(Steps)

class TestLoginFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void testPageSequences_data();
    void testPageSequences();
    void testLoginStartsAfterCookieSessionEnds();
    void testRefusedClicks_data();
    void testRefusedClicks();
    void testLogOut_data();
    void testLogOut();
    void testSessionKeyOf_data();
    void testSessionKeyOf();
    void testPasswordRead_data();
    void testPasswordRead();
    void testReplacedPageDropsPasswordRead();

private:
    void deliver(const Step& step);
    void logInAtOnce(const QString& key);
    QStringList messages() const;
    void verifyNoKeyInClear(const QStringList& keys);

    // Built anew in init; the context and the flow hold references to these objects.
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<MemoryKeychain> m_keychain;
    std::unique_ptr<Timing> m_timing;
    std::unique_ptr<MockClock> m_clock;
    std::unique_ptr<TADOMain> m_store;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<ScriptedBrowser> m_containerBrowser;
    std::unique_ptr<ScriptedBrowser> m_loginBrowser;
    std::unique_ptr<LoginFlow> m_flow;
    QStringList m_window; // the signals the main window acts on, in order
    // Busy panel captions, recorded only when they differ from the last one.
    QStringList m_captions;
};

void TestLoginFlow::initTestCase()
{
    // Installed once for the whole run; the previous handler is kept for captureLog to forward to.
    g_testLogHandler = qInstallMessageHandler(captureLog);
}

void TestLoginFlow::init()
{
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_keychain = std::make_unique<MemoryKeychain>();
    m_timing = std::make_unique<Timing>();
    m_clock = std::make_unique<MockClock>();
    // Test hosts for every address the flow builds; open.test is the one the expected error texts
    // name.
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.loginUrl = u"https://login.test/member/login.jhtml"_s;
    endpoints.containerUrl = u"http://container.test/container"_s;
    endpoints.container2Url = u"http://container2.test/container"_s;
    endpoints.openUrl = u"http://open.test"_s;
    // The login flow never reads the store: an unopened one will do.
    m_store = std::make_unique<TADOMain>(*m_prompt);
    m_ctx = std::make_unique<AppContext>(*m_prompt, *m_timing, *m_clock, endpoints, AppPaths(), *m_store, *m_keychain);
    // The address the flow navigates the container browser to after the cookie session has ended.
    m_ctx->app().ContainerURL = ContainerUrl;
    m_ctx->app().UserNick = Nick;
    // The account's password is in the keychain.
    m_ctx->app().UserPassword.clear();
    m_ctx->app().UserPasswordInKeychain = true;
    // The password is filed under the key accountKey derives from the store's parameters and the
    // nick.
    m_keychain->setEntry(StoredSecrets::accountKey(m_ctx->store().params(), Nick), Password);
    m_ctx->debugLog().setVisible(true);
    m_containerBrowser = std::make_unique<ScriptedBrowser>();
    m_loginBrowser = std::make_unique<ScriptedBrowser>();
    m_flow = std::make_unique<LoginFlow>(*m_ctx, *m_containerBrowser, *m_loginBrowser);

    // g_logMessages is global, so it is cleared along with the per-test lists.
    m_window.clear();
    m_captions.clear();
    g_logMessages.clear();
    LoginFlow* flow = m_flow.get();
    // Makes one slot per signal that appends its name, so m_window holds the signals in the order
    // they were emitted.
    const auto record = [this](const QString& entry) { return [this, entry] { m_window << entry; }; };
    connect(flow, &LoginFlow::loggedIn, this, record(u"loggedIn"_s));
    connect(flow, &LoginFlow::loggedOut, this, record(u"loggedOut"_s));
    connect(flow, &LoginFlow::shortAuthorizationObtained, this, record(u"short"_s));
    connect(flow, &LoginFlow::panelRaiseRequested, this, record(u"raise"_s));
    connect(flow, &LoginFlow::panelLowerRequested, this, record(u"lower"_s));
    connect(flow, &LoginFlow::panelCentreRequested, this, record(u"centre"_s));
    connect(flow, &LoginFlow::accountFocusRequested, this, record(u"focusAccount"_s));
    connect(flow, &LoginFlow::panelHeightsRequested, this,
            [this](int panel, int browser) { m_window << u"heights %1/%2"_s.arg(panel).arg(browser); });
    connect(flow, &LoginFlow::targetRefreshRequested, this,
            [this](const QString& keyword) { m_window << u"refresh '"_s + keyword + u'\''; });
    BusyPanel& busy = m_ctx->targetBusy();
    // Only a change of caption is recorded, so repeated changed signals with the same caption
    // count once; testLoginStartsAfterCookieSessionEnds compares the exact sequence.
    connect(&busy, &BusyPanel::changed, this, [this, &busy] {
        if (m_captions.isEmpty() || m_captions.last() != busy.caption())
            m_captions << busy.caption();
    });
}

// The flow refers to the context and to both browsers, so it is destroyed before them; the context
// goes last of these.
void TestLoginFlow::cleanup()
{
    m_flow.reset();
    m_loginBrowser.reset();
    m_containerBrowser.reset();
    m_ctx.reset();
}

void TestLoginFlow::deliver(const Step& step)
{
    switch (step.kind) {
    case Step::Container:
        // An empty body is replaced by the source, as Step documents.
        m_containerBrowser->complete(step.address, step.source, step.body.isEmpty() ? step.source : step.body);
        break;
    case Step::Login:
        m_loginBrowser->complete(step.address, step.source, step.body.isEmpty() ? step.source : step.body);
        break;
    case Step::LoginClick:
        m_flow->LoginClick();
        break;
    }
    // A password kept in the store is answered from the event loop as the keychain's is: let it come first.
    QTest::qWait(0);
    // Spins the event loop until every queued element command, cookie-session end and keychain
    // read has been answered, so the next step meets a settled flow.
    QTRY_VERIFY(m_containerBrowser->isIdle() && m_loginBrowser->isIdle() && m_keychain->isIdle());
}

// Logs in by the shortest path, a result page straight in the container browser, then clears every
// record so the test sees only what follows.
void TestLoginFlow::logInAtOnce(const QString& key)
{
    deliver(loginClick());
    deliver(container(ContainerUrl, resultPage(u"top_session="_s + key + u"&top_sign=x"_s)));
    QVERIFY(m_flow->isLoggedIn());
    QCOMPARE(m_ctx->app().SessionKey, key);
    m_prompt->clear();
    m_window.clear();
    m_loginBrowser->commands.clear();
    m_containerBrowser->commands.clear();
}

// Turns prompt entries into "icon: text" lines, each preceded by a "title ..." line when the entry
// has a title other than the default one.
QStringList TestLoginFlow::messages() const
{
    static const QHash<int, QString> icons{{int(Prompt::Icon::Information), u"info"_s},
                                           {int(Prompt::Icon::Warning), u"warning"_s},
                                           {int(Prompt::Icon::Error), u"error"_s},
                                           {int(Prompt::Icon::Question), u"question"_s}};
    QStringList list;
    for (const ScriptedPrompt::Entry& entry : m_prompt->entries()) {
        if (entry.title != Prompt::defaultTitle())
            list << u"title "_s + entry.title;
        list << icons.value(int(entry.icon)) + u": "_s + entry.text;
    }
    return list;
}

// Checks the debug log, prompt texts, busy captions and captured log output together, so a key
// that reaches any of them fails the test.
void TestLoginFlow::verifyNoKeyInClear(const QStringList& keys)
{
    const QString shown
        = m_ctx->debugLog().text() + m_prompt->texts().join(u'\n') + m_captions.join(u'\n') + g_logMessages.join(u'\n');
    for (const QString& key : keys)
        QVERIFY2(!shown.contains(key), qPrintable(shown));
}

void TestLoginFlow::testPageSequences_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("checkLogin");
    QTest::addColumn<bool>("shortAuthorization"); // logged in with OldKey, then "获取短授权"
    QTest::addColumn<QStringList>("missingElements");
    QTest::addColumn<QStringList>("loginCommands");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("window");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("busy"); // still waiting for a page

    // The key is followed by '&', so sessionKeyOf yields Key for this page.
    const QString result = resultPage(u"top_appkey=12345678&top_session="_s + Key + u"&top_sign=x"_s);
    const QString network = u"error: 无法正常访问互联网,请检查网络是否正常."_s;
    const QString errorBody = u"<body><p>{\"error\":\"invalid_client\",\"error_description\":\"bad\"}</p></body>"_s;
    const QString notAllowedBody = u"<body>{\"error_description\":\"此应用不允许当前用户访问\"}</body>"_s;
    const QStringList fill = fillCommands(LoginAddress);
    // Window signals after a result page reaches the login browser; the rows that go through the
    // login page expect one more lower before these.
    const QStringList done{u"lower"_s, u"heights 313/269"_s, u"centre"_s, u"loggedIn"_s, u"refresh ''"_s};
    const Steps toLoginPage{container(ContainerUrl, framePage(LoginAddress)), login(LoginAddress, LoginPage)};

    QTest::newRow("result page at once in the container browser")
        << Steps{container(ContainerUrl, result)} << false << false << QStringList() << QStringList() << QStringList()
        << QStringList{u"lower"_s, u"loggedIn"_s, u"refresh ''"_s} << Key << true << false;
    QTest::newRow("login form filled in order, submitted, result")
        << (toLoginPage + Steps{login(ContainerUrl, result)}) << false << false << QStringList() << fill
        << QStringList() << QStringList{u"lower"_s} + done << Key << true << false;
    // With no '&' the key comes out empty, yet the flow still logs in; the debug log then shows
    // "(空)" rather than the mask.
    QTest::newRow("result without & after the key: empty key, logged in")
        << (toLoginPage + Steps{login(ContainerUrl, resultPage(u"top_session="_s + Key))}) << false << false
        << QStringList() << fill << QStringList() << QStringList{u"lower"_s} + done << QString() << true << false;
    QTest::newRow("captcha: panel to the front, nothing filled in")
        << Steps{container(ContainerUrl, framePage(LoginAddress)),
                 login(LoginAddress, u"<p>为了您的账号安全，请输入验证码</p>"_s)}
        << false << false << QStringList() << QStringList{u"navigate "_s + LoginAddress} << QStringList()
        << QStringList{u"lower"_s, u"raise"_s} << QString() << false << false;
    QTest::newRow("phone check: panel centred in front")
        << (toLoginPage + Steps{login(ContainerUrl, u"<p>安全验证: 二次验证, 请验证手机有效性</p>"_s)}) << false
        << false << QStringList() << fill << QStringList()
        << QStringList{u"lower"_s, u"lower"_s, u"centre"_s, u"raise"_s} << QString() << false << false;
    QTest::newRow("authorization page: tall panel centred in front")
        << (toLoginPage + Steps{login(ContainerUrl, u"<p>您授权后，此应用可以修改商品</p>"_s)}) << false << false
        << QStringList() << fill << QStringList()
        << QStringList{u"lower"_s, u"lower"_s, u"heights 613/569"_s, u"centre"_s, u"raise"_s} << QString() << false
        << false;
    QTest::newRow("container error")
        << (toLoginPage + Steps{login(ContainerUrl, u"<html>"_s + errorBody + u"</html>"_s, errorBody)}) << false
        << false << QStringList() << fill << QStringList{u"error: 登录失败.\r\n原因:"_s + errorBody}
        << QStringList{u"lower"_s, u"lower"_s, u"heights 313/269"_s, u"centre"_s} << QString() << false << false;
    QTest::newRow("app not allowed for this user")
        << (toLoginPage + Steps{login(ContainerUrl, notAllowedBody)}) << false << false << QStringList() << fill
        << QStringList{u"error: \"青竹小铺\" 登录失败.\r\n原因:此应用不允许当前用户访问,请检查淘宝是否授权.\r\n"_s
                       u"解决方法:\r\n     1.登录 http://open.test 授权此用户允许访问.\r\n"_s
                       u"     2.配置允许访问的淘宝授权应用证书 App Key 及 App Sercet"_s}
        << QStringList{u"lower"_s, u"lower"_s, u"heights 313/269"_s, u"centre"_s} << QString() << false << false;
    QTest::newRow("network error page in the container browser")
        << Steps{container(ContainerUrl, u"<p>无法显示此页</p><p>您可以尝试以下操作:</p>"_s)} << false << false
        << QStringList() << QStringList() << QStringList{network} << QStringList{u"lower"_s} << QString() << false
        << false;
    QTest::newRow("network error page in the login browser")
        << Steps{container(ContainerUrl, framePage(LoginAddress)), login(LoginAddress, u"<p>您可以尝试以下操作:</p>"_s)}
        << false << false << QStringList() << QStringList{u"navigate "_s + LoginAddress} << QStringList{network}
        << QStringList{u"lower"_s} << QString() << false << false;
    QTest::newRow("container page without the login frame")
        << Steps{container(ContainerUrl,
                           u"<iframe frameborder=\"0\" width=\"400\" scrolling=\"no\" src=\"x\"></iframe>"_s)}
        << false << false << QStringList() << QStringList()
        << QStringList{u"warning: 登录失败,请检查淘宝授权应用证书配置是否正确."_s} << QStringList{u"lower"_s}
        << QString() << false << false;
    // A second container page sends the login browser to the first frame address again, and the
    // busy panel stays shown.
    QTest::newRow("second container page navigates to the first frame address again")
        << Steps{container(ContainerUrl, framePage(LoginAddress)),
                 container(ContainerUrl, framePage(OtherLoginAddress))}
        << false << false << QStringList() << QStringList{u"navigate "_s + LoginAddress, u"navigate "_s + LoginAddress}
        << QStringList() << QStringList{u"lower"_s} << QString() << false << true;
    // With chkLogin, a result on the alternate container is refused with an error, and the pages
    // after it do nothing. Only the next login click makes a new container page navigate again,
    // this time to OtherLoginAddress.
    QTest::newRow("chkLogin: alternate container stops until the next login click")
        << Steps{container(ContainerUrl, framePage(LoginAddress)),
                 login(AlternateUrl, result),
                 login(ContainerUrl, result),
                 login(LoginAddress, LoginPage),
                 loginClick(),
                 container(ContainerUrl, framePage(OtherLoginAddress))}
        << true << false << QStringList()
        << QStringList{u"navigate "_s + LoginAddress, u"navigate "_s + OtherLoginAddress}
        << QStringList{u"error: 淘宝授权失败，你使用的淘宝授权证书无法管理店铺,\r\n"_s
                       u"请向淘宝申请应用服务：\"商家后台系统标签”,\r\n地址为：http://open.test"_s}
        << QStringList{u"lower"_s, u"lower"_s} << QString() << false << true;
    QTest::newRow("chkLogin: a longer path on the container's host is another address")
        << Steps{container(ContainerUrl, framePage(LoginAddress)),
                 login(u"http://container.test/container2?appkey=12345678"_s, result)}
        << true << false << QStringList() << QStringList{u"navigate "_s + LoginAddress}
        << QStringList{u"error: 淘宝授权失败，你使用的淘宝授权证书无法管理店铺,\r\n"_s
                       u"请向淘宝申请应用服务：\"商家后台系统标签”,\r\n地址为：http://open.test"_s}
        << QStringList{u"lower"_s} << QString() << false << false;
    QTest::newRow("alternate container without chkLogin: a container page")
        << Steps{container(ContainerUrl, framePage(LoginAddress)), login(AlternateUrl, result)} << false << false
        << QStringList() << QStringList{u"navigate "_s + LoginAddress} << QStringList()
        << QStringList{u"lower"_s} + done << Key << true << false;
    QTest::newRow("chkLogin: login page and primary container pass")
        << (toLoginPage + Steps{login(ContainerUrl, result)}) << true << false << QStringList() << fill << QStringList()
        << QStringList{u"lower"_s} + done << Key << true << false;
    QTest::newRow("any other address without chkLogin: nothing happens")
        << Steps{container(ContainerUrl, framePage(LoginAddress)), login(u"http://elsewhere.test/x"_s, result)} << false
        << false << QStringList() << QStringList{u"navigate "_s + LoginAddress} << QStringList()
        << QStringList{u"lower"_s} << QString() << false << true;
    // Only the first three fill commands go out: the safe-login attribute command reports its
    // element missing, the fill stops and the panel is brought to the front for a manual login.
    QTest::newRow("login page without the safe-login box: reported, panel shown, fill stopped")
        << toLoginPage << false << false << QStringList{u"J_SafeLoginCheck"_s} << fill.mid(0, 3)
        << QStringList{u"warning: 登录页面缺少 \"J_SafeLoginCheck\" 元素,无法自动填写登录信息.\r\n"_s
                       u"请在弹出的登录窗口中手动完成登录."_s}
        << QStringList{u"lower"_s, u"centre"_s, u"raise"_s} << QString() << false << false;
    // The short-authorization rows first log in with OldKey through logInAtOnce, then click for
    // short authorization.
    QTest::newRow("short authorization obtained")
        << Steps{login(ShortContainerUrl, result)} << false << true << QStringList()
        << QStringList{u"navigate "_s + ShortContainerUrl}
        << QStringList{u"info: 成功获取短授权,你将拥有更新商品价格的权限,请确认."_s}
        << QStringList{u"lower"_s, u"heights 313/269"_s, u"centre"_s, u"short"_s} << Key << true << false;
    const QString shortErrorBody
        = u"<body>{\"error_description\":\"session "_s + OldKey + u" lacks usergrade\"}</body>"_s;
    // The refusal names the old key; the expected message has it replaced by ********, and the
    // session key stays OldKey.
    QTest::newRow("short authorization refused: old key kept, never shown")
        << Steps{login(ShortContainerUrl, shortErrorBody)} << false << true << QStringList()
        << QStringList{u"navigate "_s + ShortContainerUrl}
        << QStringList{u"error: 获取短授权失败.\r\n原因:<body>{\"error_description\":\"session ******** lacks "_s
                       u"usergrade\"}</body>"_s}
        << QStringList{u"lower"_s, u"heights 313/269"_s, u"centre"_s} << OldKey << true << false;
}

void TestLoginFlow::testPageSequences()
{
    QFETCH(Steps, steps);
    QFETCH(bool, checkLogin);
    QFETCH(bool, shortAuthorization);
    QFETCH(QStringList, missingElements);
    QFETCH(QStringList, loginCommands);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, window);
    QFETCH(QString, sessionKey);
    QFETCH(bool, loggedIn);
    QFETCH(bool, busy);

    m_flow->setCheckLogin(checkLogin);
    m_loginBrowser->missingElements = missingElements;
    // The busy caption is checked before any page arrives, right after the short-authorization
    // click.
    if (shortAuthorization) {
        logInAtOnce(OldKey);
        m_flow->UserGradeClick();
        QVERIFY(m_ctx->targetBusy().isVisible());
        QCOMPARE(m_ctx->targetBusy().caption(), u"正在获取短授权,请稍等..."_s);
    } else {
        deliver(loginClick());
    }
    // Stops at the first failing step so later steps do not add confusing failures.
    for (const Step& step : std::as_const(steps)) {
        deliver(step);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(m_loginBrowser->commands, loginCommands);
    QCOMPARE(this->messages(), messages);
    QCOMPARE(m_window, window);
    QCOMPARE(m_ctx->app().SessionKey, sessionKey);
    QCOMPARE(m_flow->isLoggedIn(), loggedIn);
    QCOMPARE(m_ctx->targetBusy().isVisible(), busy);
    // The fill waits for each step to be done before it sends the next.
    QVERIFY(m_loginBrowser->maxOutstanding <= 1);
    verifyNoKeyInClear({Key, OldKey, Password});
    // Whenever a login or short authorization went through, the debug log states the session key,
    // masked unless it is empty.
    if (m_window.contains(u"loggedIn"_s) || m_window.contains(u"short"_s))
        QVERIFY(m_ctx->debugLog().text().contains(sessionKey.isEmpty() ? u"SessionKey: (空)"_s
                                                                       : u"SessionKey: ********"_s));
}

void TestLoginFlow::testLoginStartsAfterCookieSessionEnds()
{
    // The nick keeps its spaces in the first caption and in the user name typed, but not in the
    // later captions.
    m_ctx->app().UserNick = u" "_s + Nick + u' ';
    m_flow->LoginClick();
    // The container must not be asked before the old session cookies are gone.
    QCOMPARE(m_containerBrowser->commands, QStringList{u"endCookieSession"_s});
    QVERIFY(m_ctx->targetBusy().isVisible());
    // QTRY because the navigation happens only when the queued cookieSessionEnded arrives.
    QTRY_COMPARE(m_containerBrowser->commands, (QStringList{u"endCookieSession"_s, u"navigate "_s + ContainerUrl}));

    deliver(container(ContainerUrl, framePage(LoginAddress)));
    deliver(login(LoginAddress, LoginPage));
    deliver(login(ContainerUrl, resultPage(u"top_session="_s + Key + u"&"_s)));
    QCOMPARE(m_captions,
             (QStringList{u"正在登录中( 青竹小铺 )..."_s, u"正在验证中(青竹小铺)..."_s, u"登录成功.(青竹小铺)"_s}));
    QCOMPARE(m_loginBrowser->commands.at(1), u"value TPL_username= 青竹小铺 "_s);
    // The keychain entry is named after the account as the store compares names.
    QCOMPARE(m_loginBrowser->commands.at(4), u"value TPL_password="_s + Password);
}

void TestLoginFlow::testRefusedClicks_data()
{
    QTest::addColumn<bool>("jobRuns");
    QTest::addColumn<QString>("userNick");
    QTest::addColumn<bool>("shortAuthorization");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("window");

    // The session of a running job does not change under it.
    const QStringList busy{u"info: 正在执行\"下载源宝贝库存数据\",请稍候."_s};
    QTest::newRow("login while a job runs") << true << Nick << false << busy << QStringList();
    QTest::newRow("short authorization while a job runs") << true << Nick << true << busy << QStringList();
    QTest::newRow("no account chosen") << false << u"  "_s << false
                                       << QStringList{u"warning: 请选择登录目标店铺的帐号."_s}
                                       << QStringList{u"focusAccount"_s};
}

void TestLoginFlow::testRefusedClicks()
{
    QFETCH(bool, jobRuns);
    QFETCH(QString, userNick);
    QFETCH(bool, shortAuthorization);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, window);
    QObject job;
    // A running source job is registered first, so the click meets a busy coordinator.
    if (jobRuns)
        m_ctx->coordinator().begin(
            {WorkCoordinator::Kind::RemoteJob, WorkCoordinator::Lane::Source, u"下载源宝贝库存数据"_s, &job});
    m_ctx->app().UserNick = userNick;

    if (shortAuthorization)
        m_flow->UserGradeClick();
    else
        m_flow->LoginClick();

    QCOMPARE(this->messages(), messages);
    QCOMPARE(m_window, window);
    QVERIFY(m_containerBrowser->commands.isEmpty());
    QVERIFY(m_loginBrowser->commands.isEmpty());
    // A refused click must not leave the busy panel shown or the short-authorization mode set.
    QVERIFY(!m_ctx->targetBusy().isVisible());
    QVERIFY(!m_flow->isShortAuthorization());
}

void TestLoginFlow::testLogOut_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes: logged out") << true;
    QTest::newRow("no: still logged in") << false;
}

void TestLoginFlow::testLogOut()
{
    QFETCH(bool, answer);
    logInAtOnce(Key);
    // The queued answer replies to the log-out question that a click while logged in asks.
    m_prompt->queue(answer);

    m_flow->LoginClick();

    QCOMPARE(messages(), QStringList{u"question: 是否要注销登录?"_s});
    QCOMPARE(m_flow->isLoggedIn(), !answer);
    QCOMPARE(m_ctx->app().SessionKey, answer ? QString() : Key);
    QCOMPARE(m_window, answer ? QStringList{u"loggedOut"_s} : QStringList());
    // Log-out leaves the browsers alone: their cookies go only at the next login.
    QTest::qWait(0);
    QVERIFY(m_containerBrowser->commands.isEmpty());
    QVERIFY(m_loginBrowser->commands.isEmpty());
}

void TestLoginFlow::testSessionKeyOf_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::newRow("result block") << u"<p>top_session=WRONG&</p><PRE>top_session=6100ab&top_sign=x</PRE>"_s
                                  << u"6100ab"_s;
    QTest::newRow("no block") << u"<p>top_session=6100cd&top_sign=x</p>"_s << u"6100cd"_s;
    // A block that never closes is no result; the rest of the page is not searched for a key.
    QTest::newRow("block never closes") << u"<PRE>broken<p>top_session=6100ef&top_sign=x</p>"_s << QString();
}

void TestLoginFlow::testSessionKeyOf()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QCOMPARE(LoginFlow::sessionKeyOf(page), key);
}

void TestLoginFlow::testPasswordRead_data()
{
    QTest::addColumn<QString>("kept"); // "keychain", "store", "nowhere", "refused"
    QTest::addColumn<QStringList>("loginCommands");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("window");
    QTest::addColumn<bool>("keychainAsked");

    const QStringList navigate{u"navigate "_s + LoginAddress};
    // The warning given when the password cannot be read, ending with the reason from the keychain
    // or from the missing entry.
    const auto unreadable = [](const QString& reason) {
        return QStringList{u"warning: 无法读取帐号 \"青竹小铺\" 的密码,无法自动填写登录信息.\r\n"_s
                           u"请在弹出的登录窗口中手动完成登录.\r\n原因: "_s
                           + reason};
    };
    QTest::newRow("in the keychain") << u"keychain"_s << fillCommands(LoginAddress) << QStringList()
                                     << QStringList{u"lower"_s} << true;
    QTest::newRow("enciphered in the store")
        << u"store"_s << fillCommands(LoginAddress) << QStringList() << QStringList{u"lower"_s} << false;
    // The page is there: the user logs in by hand in the panel.
    QTest::newRow("missing from the keychain") << u"nowhere"_s << navigate << unreadable(u"系统钥匙串中没有这一项"_s)
                                               << QStringList{u"lower"_s, u"centre"_s, u"raise"_s} << true;
    QTest::newRow("refused by the keychain") << u"refused"_s << navigate << unreadable(MemoryKeychain::failureReason())
                                             << QStringList{u"lower"_s, u"centre"_s, u"raise"_s} << true;
}

void TestLoginFlow::testPasswordRead()
{
    QFETCH(QString, kept);
    QFETCH(QStringList, loginCommands);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, window);
    QFETCH(bool, keychainAsked);
    const QString key = StoredSecrets::accountKey(m_ctx->store().params(), Nick);
    // The keychain entry goes and the password is kept enciphered in the context, so only the
    // stored form can fill the page and the keychain is never asked.
    if (kept == u"store"_s) {
        // Nothing in the keychain: the password can only come from its stored form.
        m_keychain->removeEntry(key);
        m_ctx->app().UserPasswordInKeychain = false;
        m_ctx->app().UserPassword = StoredSecrets::encipherPassword(Password, Nick).text;
    } else if (kept == u"nowhere"_s) {
        // Entry removed but the keychain is still named as the place of the password, so the read
        // is made and finds nothing.
        m_keychain->removeEntry(key);
    } else if (kept == u"refused"_s) {
        // The entry stays, but reading it fails with MemoryKeychain::failureReason().
        m_keychain->failReads(key);
    }

    deliver(loginClick());
    deliver(container(ContainerUrl, framePage(LoginAddress)));
    deliver(login(LoginAddress, LoginPage));

    QCOMPARE(m_loginBrowser->commands, loginCommands);
    QCOMPARE(this->messages(), messages);
    QCOMPARE(m_window, window);
    QCOMPARE(m_keychain->log(), keychainAsked ? QStringList{u"read "_s + key} : QStringList());
    // Still logging in, or waiting for the user in the panel.
    QCOMPARE(m_ctx->targetBusy().isVisible(), messages.isEmpty());
    verifyNoKeyInClear({Password});
}

void TestLoginFlow::testReplacedPageDropsPasswordRead()
{
    deliver(loginClick());
    deliver(container(ContainerUrl, framePage(LoginAddress)));
    // The login page is replaced by another before the keychain has answered for the first: only the page that
    // stays is filled, once.
    m_loginBrowser->complete(LoginAddress, LoginPage, LoginPage);
    m_loginBrowser->complete(LoginAddress, LoginPage, LoginPage);
    QTRY_VERIFY(m_loginBrowser->isIdle() && m_keychain->isIdle());
    // Both pages asked the keychain, one read each, yet the fill commands went out only once.
    QCOMPARE(m_keychain->log().size(), 2);
    QCOMPARE(m_loginBrowser->commands, fillCommands(LoginAddress));
}

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
