/*
 * Runs a fake marketplace server in the same process and talks to it over real HTTP, to check its
 * login and authorization pages and the price-update permissions of its REST gateway. Before each
 * test, init creates a new server and a network manager with a new cookie jar, so a login cookie
 * set by one request is sent with later requests for the container page in the same test. Every
 * request goes through get or post, which turn off automatic redirects so the test sees the 302
 * itself. wait blocks until the reply finishes and copies the status, body and headers into an
 * Answer. logIn and topCall build the two kinds of form the server accepts.
 */
#include "FakeMarket.h"
#include "TopSign.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using fakemarket::FakeMarket;
using fakemarket::LoginPlan;

namespace {

using Params = QMap<QString, QString>;

// The tests compare URLs that contain the literal 12345678, so changing this value breaks those
// comparisons.
const QString AppKey = u"12345678"_s;
// logIn posts this nick. testPriceUpdatePermission gives it a short session, and
// testAccountPlanFromCatalogue looks the account up by the same name.
const QString Nick = u"青竹小铺"_s;
const QString Password = u"sandbox123"_s;
// This text marks a page that asks for a captcha. It must be absent from the plain login form and
// present after every refused login.
const QString CaptchaText = u"为了您的账号安全，请输入验证码"_s;

// Returns the digits shown as the captcha code, or an empty string when the span is missing,
// because captured(1) of a failed match is empty.
QString captchaOf(const QString& page)
{
    static const QRegularExpression code(u"<span id=\"J_CheckCodeText\">(\\d+)</span>"_s);
    return code.match(page).captured(1);
}

QString hiddenValue(const QString& page, const QString& name)
{
    // name goes into the pattern unescaped, so it must hold no regex metacharacters. The value is
    // read up to the next double quote and matches only when value follows name after exactly one
    // space.
    const QRegularExpression field(u"name=\""_s + name + u"\" value=\"([^\"]*)\""_s);
    return field.match(page).captured(1);
}

} // namespace

// Registering the type lets LoginPlan be a QTest data column and come back out through QFETCH.
Q_DECLARE_METATYPE(LoginPlan)

class TestLoginPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testFramePageAsServed_data();
    void testFramePageAsServed();
    void testLoginFormElements();
    void testRefusedLoginAsksForCaptcha_data();
    void testRefusedLoginAsksForCaptcha();
    void testContainerAfterLogin_data();
    void testContainerAfterLogin();
    void testSessionsIssuedAndShortAuthorization();
    void testPriceUpdatePermission_data();
    void testPriceUpdatePermission();
    void testAccountPlanFromCatalogue();

private:
    // Holds what the tests read from one reply. If the reply never finishes, status stays 0 and
    // the other fields stay empty.
    struct Answer
    {
        int status = 0;
        QString body;
        QByteArray location;
        QByteArray setCookie;
    };

    Answer get(const QString& url);
    Answer post(const QString& url, const Params& form);
    Answer wait(QNetworkReply* reply);
    // Posts the login form of the login page with the right password; the answer is the redirect.
    Answer logIn(const Params& extra = {});
    // Without a scope this is the same URL that logIn sends as redirect_url, so the tests can
    // compare a redirect's Location with it.
    QString container(const QString& scope = QString()) const;
    // Sends a signed gateway call and returns only the response body; the HTTP status is dropped.
    QString topCall(const QString& method, const QString& session, const Params& own);

    std::unique_ptr<FakeMarket> m_market;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestLoginPages::init()
{
    // Each test gets its own server, so login plans, issued sessions and changed prices cannot
    // carry over into the next test.
    m_market = std::make_unique<FakeMarket>();
    QVERIFY(m_market->listen());
    m_network = std::make_unique<QNetworkAccessManager>();
    // NoProxy stops a system proxy setting from sending requests for the local fake server
    // somewhere else.
    m_network->setProxy(QNetworkProxy::NoProxy);
    // The manager takes ownership of the jar. Installing a new jar drops any login cookie, which
    // is how testContainerAfterLogin logs in a second time as if from a new browser.
    m_network->setCookieJar(new QNetworkCookieJar);
}

void TestLoginPages::cleanup()
{
    // The manager, and the replies it owns, are released before the server they talk to.
    m_network.reset();
    m_market.reset();
}

TestLoginPages::Answer TestLoginPages::get(const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    // With manual redirects, a 302 from the login or container post comes back as it is, so its
    // Location and Set-Cookie headers can be read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return wait(m_network->get(request));
}

TestLoginPages::Answer TestLoginPages::post(const QString& url, const Params& form)
{
    QByteArrayList pairs;
    // QMap iterates by key, so the fields are sent in sorted order. Keys and values are
    // percent-encoded; for example, price "39.00" is sent as price=39.00 and a space becomes %20.
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        pairs << QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    return wait(m_network->post(request, pairs.join('&')));
}

TestLoginPages::Answer TestLoginPages::wait(QNetworkReply* reply)
{
    // The spy exists before isFinished is checked. A reply that finished earlier is caught by
    // isFinished, and one that finishes afterwards is caught by the spy.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    // After 30 seconds without a finished signal, the default Answer is returned and the caller's
    // status check fails.
    if (reply->isFinished() || finished.wait(30000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QString::fromUtf8(reply->readAll());
        answer.location = reply->rawHeader("Location");
        answer.setCookie = reply->rawHeader("Set-Cookie");
    }
    // The manager owns the reply, so it is deleted later by the event loop rather than at once.
    reply->deleteLater();
    return answer;
}

QString TestLoginPages::container(const QString& scope) const
{
    return m_market->containerUrl() + u"?appkey="_s + AppKey + (scope.isEmpty() ? QString() : u"&scope="_s + scope);
}

TestLoginPages::Answer TestLoginPages::logIn(const Params& extra)
{
    // extra is inserted last, and insert replaces keys that are already present. For example,
    // {TPL_password: wrong} replaces the correct password while the username and redirect_url stay
    // as they are.
    Params form{{u"redirect_url"_s, container()}, {u"TPL_username"_s, Nick}, {u"TPL_password"_s, Password}};
    form.insert(extra);
    return post(m_market->loginUrl(), form);
}

QString TestLoginPages::topCall(const QString& method, const QString& session, const Params& own)
{
    // The timestamp is fixed, so the same arguments always produce the same signature.
    Params params{{u"method"_s, method},  {u"app_key"_s, AppKey},  {u"timestamp"_s, u"2024-05-01 10:00:00"_s},
                  {u"v"_s, u"2.0"_s},     {u"format"_s, u"xml"_s}, {u"sign_method"_s, u"md5"_s},
                  {u"session"_s, session}};
    // own is merged before signing so that the signature covers it. sign is added after compute,
    // so it is not part of its own input.
    params.insert(own);
    params.insert(u"sign"_s, fakemarket::TopSign::compute(params, u"0123456789abcdef0123456789abcdef"_s));
    return post(m_market->restUrl(), params).body;
}

void TestLoginPages::testFramePageAsServed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("primary container") << u"/container"_s;
    QTest::newRow("alternate container") << u"/container2"_s;
}

void TestLoginPages::testFramePageAsServed()
{
    QFETCH(QString, path);
    // The page's own address is embedded, percent-encoded, as the iframe's redirect_url, so the
    // expected body is built from the same string.
    const QString self = m_market->baseUrl() + path + u"?appkey=12345678"_s;
    const Answer answer = get(self);

    // Byte for byte: unquoted attributes and a raw "&" in the frame's address, as the login markers expect.
    const QString expected = u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"_s
                             u"<title>淘宝开放平台 - 授权</title></head><body><div id=\"J_Login\">"_s
                             u"<iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" src=\""_s
        + m_market->loginUrl() + u"?style=mini&redirect_url="_s + QString::fromLatin1(QUrl::toPercentEncoding(self))
        + u"\"></iframe></div></body></html>"_s;
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, expected);
}

void TestLoginPages::testLoginFormElements()
{
    // The redirect_url value x is arbitrary; this test only checks the form's elements.
    const Answer answer = get(m_market->loginUrl() + u"?style=mini&redirect_url=x"_s);
    QCOMPARE(answer.status, 200);
    for (const QString& element :
         {u"<input type=\"text\" id=\"TPL_username\" name=\"TPL_username\""_s,
          u"<input type=\"checkbox\" id=\"J_SafeLoginCheck\" name=\"J_SafeLoginCheck\" value=\"on\" checked>"_s,
          u"<input type=\"password\" id=\"TPL_password\" name=\"TPL_password\""_s,
          u"<button type=\"submit\" id=\"J_SubmitStatic\">"_s})
        QVERIFY2(answer.body.contains(element), qPrintable(element));
    // A first visit, before any refused attempt, must not ask for a captcha.
    QVERIFY(!answer.body.contains(CaptchaText));
}

void TestLoginPages::testRefusedLoginAsksForCaptcha_data()
{
    // first overrides fields of the correct login. notice is the expected error paragraph; an
    // empty notice means the page must show no error paragraph at all.
    QTest::addColumn<Params>("first");
    QTest::addColumn<bool>("captchaPlan");
    QTest::addColumn<QString>("notice");

    QTest::newRow("wrong password") << Params{{u"TPL_password"_s, u"wrong"_s}} << false
                                    << u"您输入的密码和账户名不匹配,请重新输入."_s;
    QTest::newRow("unknown account") << Params{{u"TPL_username"_s, u"无此人"_s}} << false
                                     << u"您输入的密码和账户名不匹配,请重新输入."_s;
    QTest::newRow("safe-login box still checked")
        << Params{{u"J_SafeLoginCheck"_s, u"on"_s}} << false << u"未检测到安全控件,请取消“安全控件登录”后重试."_s;
    // Here the credentials are correct: the login is refused only because the plan asks for a
    // captcha, so no error paragraph is expected.
    QTest::newRow("captcha asked by the next login's plan") << Params() << true << QString();
}

void TestLoginPages::testRefusedLoginAsksForCaptcha()
{
    QFETCH(Params, first);
    QFETCH(bool, captchaPlan);
    QFETCH(QString, notice);
    if (captchaPlan) {
        LoginPlan plan;
        plan.captcha = true;
        m_market->setNextLoginPlan(plan);
    }

    // A refused login answers 200 with the login page again and sets no cookie.
    const Answer refused = logIn(first);
    QCOMPARE(refused.status, 200);
    QVERIFY(refused.setCookie.isEmpty());
    QVERIFY(refused.body.contains(CaptchaText));
    QVERIFY(refused.body.contains(u"id=\"J_SubmitStatic\""_s));
    QCOMPARE(refused.body.contains(u"<p class=\"error\">"_s), !notice.isEmpty());
    if (!notice.isEmpty())
        QVERIFY(refused.body.contains(notice));
    // After a refusal there is no session, so the container still serves the login frame.
    QCOMPARE(get(container()).body.contains(u"<iframe"_s), true);

    // A wrong code keeps asking; the code shown on the page, with the right password, logs in.
    const QString attempt = hiddenValue(refused.body, u"login_attempt"_s);
    // Each retry posts back the login_attempt hidden field of the page it answers.
    QVERIFY(!attempt.isEmpty());
    const Answer wrongCode = logIn({{u"login_attempt"_s, attempt}, {u"TPL_checkcode"_s, u"0000"_s}});
    QVERIFY(wrongCode.body.contains(CaptchaText));
    QVERIFY(wrongCode.setCookie.isEmpty());
    // A new captcha page carries a new attempt value and code. The accepted retry takes both from
    // the latest page, not from the first one.
    const QString retry = hiddenValue(wrongCode.body, u"login_attempt"_s);
    const Answer accepted = logIn({{u"login_attempt"_s, retry}, {u"TPL_checkcode"_s, captchaOf(wrongCode.body)}});
    // A successful login redirects to the redirect_url posted by logIn and sets the fm_login
    // cookie.
    QCOMPARE(accepted.status, 302);
    QCOMPARE(QString::fromLatin1(accepted.location), container());
    QVERIFY(accepted.setCookie.startsWith("fm_login="));
    QVERIFY(get(container()).body.contains(u"<PRE>top_session="_s));
}

void TestLoginPages::testContainerAfterLogin_data()
{
    QTest::addColumn<LoginPlan>("plan");
    QTest::addColumn<bool>("nextLoginOnly"); // else the account's own plan
    QTest::addColumn<QStringList>("texts"); // on the container page right after the login
    QTest::addColumn<Params>("answer"); // the form the user sends back; none for a final page

    LoginPlan phone;
    phone.phoneCheck = true;
    LoginPlan authorization;
    authorization.authorization = true;
    LoginPlan denied;
    denied.errorDescription = u"此应用不允许当前用户访问"_s;

    // No plan means the result page with top_session comes straight after login, and the empty
    // form ends this row after the text check.
    QTest::newRow("no plan: result") << LoginPlan() << false << QStringList{u"<PRE>top_session="_s} << Params();
    QTest::newRow("phone check for the account")
        << phone << false << QStringList{u"手机有效性"_s, u"二次验证"_s, u"安全验证"_s}
        << Params{{u"action"_s, u"phone_check"_s}, {u"phone_code"_s, u"123456"_s}};
    QTest::newRow("authorization for the next login")
        << authorization << true << QStringList{u"您授权后，此应用可以"_s} << Params{{u"action"_s, u"authorize"_s}};
    // The denied page is final: its JSON error is the whole outcome, so no form is sent back.
    QTest::newRow("app not allowed for the account")
        << denied << false
        << QStringList{u"<p>{\"error\":\"access_denied\",\"error_description\":\"此应用不允许当前用户访问\"}</p>"_s}
        << Params();
}

void TestLoginPages::testContainerAfterLogin()
{
    QFETCH(LoginPlan, plan);
    QFETCH(bool, nextLoginOnly);
    QFETCH(QStringList, texts);
    QFETCH(Params, answer);
    // setAccountLoginPlan reports whether the nick exists, so a missing account fails here instead
    // of later.
    if (nextLoginOnly)
        m_market->setNextLoginPlan(plan);
    else
        QVERIFY(m_market->setAccountLoginPlan(Nick, plan));

    QCOMPARE(logIn().status, 302);
    const QString page = get(container()).body;
    for (const QString& text : texts)
        QVERIFY2(page.contains(text), qPrintable(page));
    if (answer.isEmpty())
        return;
    // While a step is still pending, the session must not be shown yet.
    QVERIFY(!page.contains(u"<PRE>"_s));
    const Answer sent = post(container(), answer);
    QCOMPARE(sent.status, 302);
    // The post back redirects to the container path on its own, without scheme or host.
    QCOMPARE(QString::fromLatin1(sent.location), u"/container?appkey=12345678"_s);
    QVERIFY(get(container()).body.contains(u"<PRE>top_session="_s));

    // A next-login plan is used once; an account's plan applies to every login.
    m_network->setCookieJar(new QNetworkCookieJar);
    QCOMPARE(logIn().status, 302);
    // For example, the authorization row (next login only) expects the result page on this second
    // login, while the phone row expects its check again and therefore no <PRE>.
    QCOMPARE(get(container()).body.contains(u"<PRE>"_s), nextLoginOnly);
}

void TestLoginPages::testSessionsIssuedAndShortAuthorization()
{
    QCOMPARE(logIn().status, 302);
    static const QRegularExpression resultShape(
        u"^<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>授权成功</title>"_s
        u"</head><body><PRE>top_session=(6100[0-9a-f]{32})&top_appkey=12345678&top_parameters=[A-Za-z0-9+/=]+"_s
        u"&top_sign=[A-Za-z0-9+/=]+</PRE></body></html>$"_s);
    // A session is 6100 followed by 32 lowercase hex digits, and the result page must match the
    // pattern in full.
    const QString session = resultShape.match(get(container()).body).captured(1);
    QVERIFY(!session.isEmpty());
    // The same login and scope keep their session; the short authorization gets one of its own.
    QCOMPARE(resultShape.match(get(container()).body).captured(1), session);
    // The container URL with scope item,usergrade is what yields a short authorization.
    const QString shortSession = resultShape.match(get(container(u"item,usergrade"_s)).body).captured(1);
    QVERIFY(!shortSession.isEmpty() && shortSession != session);

    const QList<fakemarket::Session> issued = m_market->issuedSessions();
    // Exactly two sessions were issued, listed in order: the login session first, then the short
    // one.
    QCOMPARE(issued.size(), 2);
    QCOMPARE(issued.at(0).session, session);
    QVERIFY(!issued.at(0).shortAuthorization);
    QCOMPARE(issued.at(1).session, shortSession);
    QVERIFY(issued.at(1).shortAuthorization);
    QCOMPARE(issued.at(1).nick, Nick);

    // The gateway knows both: the login session may read, only the short one may change prices.
    const Params price{{u"num_iid"_s, u"5200000002"_s}, {u"price"_s, u"39.00"_s}};
    QVERIFY(topCall(u"taobao.item.price.update"_s, session, price).contains(u"Insufficient session permissions"_s));
    QVERIFY(topCall(u"taobao.item.price.update"_s, shortSession, price).contains(u"<item_price_update_response>"_s));
}

void TestLoginPages::testPriceUpdatePermission_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("session");
    QTest::addColumn<Params>("own");
    QTest::addColumn<QString>("answer"); // a pattern for the whole answer after the XML declaration
    QTest::addColumn<QString>("itemPrice");
    QTest::addColumn<QString>("skuPrice");

    const QString item = u"taobao.item.price.update"_s;
    const QString sku = u"taobao.item.sku.price.update"_s;
    // Any timestamp of this shape is accepted for the modification time.
    const QString modified = u"<modified>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d</modified>"_s;
    const QString refused = u"<error_response><code>12</code><msg>Insufficient session permissions</msg>"_s
                            u"<sub_code>isv.session-permission-denied</sub_code><sub_msg>Insufficient session "_s
                            u"permissions: changing prices needs a short authorization</sub_msg></error_response>"_s;
    const Params itemPrice{{u"num_iid"_s, u"5200000001"_s}, {u"price"_s, u"49.00"_s}};
    const Params skuPrice{{u"num_iid"_s, u"5200000001"_s},
                          {u"properties"_s, u"1627207:28320;20509:28314"_s},
                          {u"price"_s, u"52.00"_s},
                          {u"item_price"_s, u"50.00"_s}};

    // In a refused row both prices must stay at 59.00, which is the value these checks expect
    // before any update.
    QTest::newRow("item price, login session")
        << item << u"6100qz00000000000001"_s << itemPrice << refused << u"59.00"_s << u"59.00"_s;
    QTest::newRow("SKU price, login session")
        << sku << u"6100qz00000000000001"_s << skuPrice << refused << u"59.00"_s << u"59.00"_s;
    QTest::newRow("item price, short authorization")
        << item << u"6100short"_s << itemPrice
        << u"<item_price_update_response><item><num_iid>5200000001</num_iid>"_s + modified
            + u"</item></item_price_update_response>"_s
        << u"49.00"_s << u"59.00"_s;
    // The SKU call with item_price changes both values: the item becomes 50.00 and the SKU 52.00.
    QTest::newRow("SKU price with item price, short authorization")
        << sku << u"6100short"_s << skuPrice
        << u"<item_sku_price_update_response><sku><sku_id>3100000101</sku_id>"_s + modified
            + u"</sku></item_sku_price_update_response>"_s
        << u"50.00"_s << u"52.00"_s;
    // A short session for another nick does not see this item; the .* parts let the message text
    // vary.
    QTest::newRow("another shop's item, short authorization")
        << item << u"6100othershort"_s << itemPrice
        << u"<error_response><code>15</code>.*<sub_code>isv.item-not-exist:invalid-numIid</sub_code>.*"_s << u"59.00"_s
        << u"59.00"_s;
    QTest::newRow("unknown session") << item << u"6100nobody"_s << itemPrice
                                     << u"<error_response><code>27</code><msg>Invalid session</msg></error_response>"_s
                                     << u"59.00"_s << u"59.00"_s;
}

void TestLoginPages::testPriceUpdatePermission()
{
    QFETCH(QString, method);
    QFETCH(QString, session);
    QFETCH(Params, own);
    QFETCH(QString, answer);
    QFETCH(QString, itemPrice);
    QFETCH(QString, skuPrice);
    // Every row gets a new server, so these two short sessions are added again for each row.
    m_market->addSession(u"6100short"_s, Nick, true);
    m_market->addSession(u"6100othershort"_s, u"云朵衣橱"_s, true);

    const QString body = topCall(method, session, own);
    // answer is a regular expression anchored between the XML declaration and the end of the body,
    // so nothing extra may appear around it.
    const QRegularExpression shape(u"^<\\?xml version=\"1.0\" encoding=\"utf-8\" \\?>"_s + answer + u'$');
    QVERIFY2(shape.match(body).hasMatch(), qPrintable(body));
    // The SKU rows change the first SKU of item 5200000001, which is why skus.at(0) is compared.
    const fakemarket::Item* item = m_market->catalogue().findItem(5200000001);
    QCOMPARE(item->price, itemPrice);
    QCOMPARE(item->skus.at(0).price, skuPrice);
}

void TestLoginPages::testAccountPlanFromCatalogue()
{
    QString error;
    // On failure loadCatalogueJson writes the reason into error, and the message is shown.
    QVERIFY2(m_market->loadCatalogueJson(R"({ "accounts": [ { "user_name": "青竹小铺", "password": "sandbox123",
        "phone_check": true, "error_description": "x" } ] })",
                                         &error),
             qPrintable(error));
    const fakemarket::Account* account = m_market->catalogue().findAccount(Nick);
    QVERIFY(account);
    QVERIFY(account->plan.phoneCheck);
    // An account with no captcha key in the JSON gets captcha false.
    QVERIFY(!account->plan.captcha);
    QCOMPARE(account->plan.errorDescription, u"x"_s);
    // A captcha value that is not a boolean is rejected, and the error names its path,
    // accounts[0]: captcha.
    QVERIFY(!m_market->loadCatalogueJson(
        R"({ "accounts": [ { "user_name": "a", "password": "b", "captcha": "yes" } ] })", &error));
    QVERIFY2(error.contains(u"accounts[0]: captcha"_s), qPrintable(error));
}

// Tests run under QCoreApplication, which provides the event loop that the network replies and
// QSignalSpy::wait need.
QTEST_GUILESS_MAIN(TestLoginPages)
#include "tst_loginpages.moc"
