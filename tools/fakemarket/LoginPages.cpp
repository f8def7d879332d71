#include "LoginPages.h"

#include "TopParams.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

HttpResponse htmlPage(const QString& title, const QString& body)
{
    return HttpResponse::html((u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"_s
                               + u"<title>"_s + title + u"</title></head><body>"_s + body + u"</body></html>"_s)
                                  .toUtf8());
}

QString formStart(const HttpRequest& request, const QString& action)
{
    return u"<form method=\"post\" action=\""_s + escaped(QString::fromLatin1(request.target))
        + u"\"><input type=\"hidden\" name=\"action\" value=\""_s + action + u"\">"_s;
}

} // namespace

LoginPages::LoginPages(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

LoggedRequest LoginPages::record(const HttpRequest& request)
{
    LoggedRequest logged;
    logged.path = request.path;
    logged.httpMethod = QString::fromLatin1(request.method);
    logged.params = TopParams::fromRequest(request);
    logged.body = request.body;
    m_log.append(logged);
    return logged;
}

LoginPages::Login* LoginPages::loginOf(const HttpRequest& request)
{
    const QByteArray prefix = QByteArray(LoginCookie) + '=';
    for (const QByteArray& part : request.header("cookie").split(';')) {
        const QByteArray pair = part.trimmed();
        if (!pair.startsWith(prefix))
            continue;
        const auto login = m_logins.find(QString::fromLatin1(pair.mid(prefix.size())));
        if (login != m_logins.end())
            return &login.value();
    }
    return nullptr;
}

QString LoginPages::hostOf(const HttpRequest& request)
{
    const QString host = QString::fromLatin1(request.header("host"));
    return host.isEmpty() ? u"127.0.0.1"_s : host;
}

HttpResponse LoginPages::container(const HttpRequest& request)
{
    const LoggedRequest logged = record(request);
    const QString appKey = logged.params.value(u"appkey"_s);
    const QString scope = logged.params.value(u"scope"_s);
    if (!m_catalogue.findApp(appKey))
        return errorPage(u"invalid_client"_s, u"appkey "_s + appKey + u" is invalid"_s);

    Login* login = loginOf(request);
    const QString grant = appKey + u'|' + scope;
    if (request.method == "POST") {
        // The phone check and the authorization post back to the container page itself.
        if (login) {
            const QString action = logged.params.value(u"action"_s);
            if (action == u"phone_check"_s && logged.params.value(u"phone_code"_s) == QLatin1String(PhoneCode))
                login->phoneChecked = true;
            else if (action == u"authorize"_s)
                login->authorized.insert(grant);
        }
        return HttpResponse::redirect(request.target);
    }

    if (!login)
        return framePage(request);
    if (!login->plan.errorDescription.isEmpty())
        return errorPage(u"access_denied"_s, login->plan.errorDescription);
    if (login->plan.phoneCheck && !login->phoneChecked)
        return phoneCheckPage(request);
    if (login->plan.authorization && !login->authorized.contains(grant))
        return authorizationPage(request, appKey, scope);
    return result(*login, appKey, scope);
}

HttpResponse LoginPages::framePage(const HttpRequest& request)
{
    const QString host = hostOf(request);
    const QString self = u"http://"_s + host + QString::fromLatin1(request.target);
    // The "&" of the frame's address stays raw, as the real container writes it.
    const QString loginAddress = u"http://"_s + host + u"/member/login.jhtml?style=mini&redirect_url="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(self));
    return htmlPage(u"淘宝开放平台 - 授权"_s,
                    u"<div id=\"J_Login\"><iframe frameborder=\"0\" width=400 scrolling=no "_s
                        + u"allowtransparency=\"true\" src=\""_s + loginAddress + u"\"></iframe></div>"_s);
}

HttpResponse LoginPages::phoneCheckPage(const HttpRequest& request)
{
    return htmlPage(u"安全验证"_s,
                    u"<h3>安全验证</h3><p>为了您的账户安全，本次登录需要进行二次验证，请验证手机有效性。</p>"_s
                        + formStart(request, u"phone_check"_s) + u"<p>校验码已发送到您的手机（模拟器的校验码: "_s
                        + QLatin1String(PhoneCode)
                        + u"）：<input type=\"text\" id=\"J_PhoneCode\" name=\"phone_code\" value=\"\"></p>"_s
                        + u"<p><button type=\"submit\" id=\"J_PhoneCheckSubmit\">确定</button></p></form>"_s);
}

HttpResponse LoginPages::authorizationPage(const HttpRequest& request, const QString& appKey, const QString& scope)
{
    const QString what = isShortScope(scope) ? u"修改您店铺中商品的价格。"_s : u"读取和修改您店铺中的商品和库存。"_s;
    return htmlPage(u"授权"_s,
                    u"<h3>授权</h3><p>应用 "_s + escaped(appKey) + u" 请求访问您的淘宝账户。您授权后，此应用可以"_s
                        + what + u"</p>"_s + formStart(request, u"authorize"_s)
                        + u"<p><button type=\"submit\" id=\"J_AuthorizeSubmit\">授权</button></p></form>"_s);
}

HttpResponse LoginPages::errorPage(const QString& error, const QString& description)
{
    return htmlPage(u"授权失败"_s,
                    u"<p>{\"error\":\""_s + escaped(error) + u"\",\"error_description\":\""_s + escaped(description)
                        + u"\"}</p>"_s);
}

HttpResponse LoginPages::result(Login& login, const QString& appKey, const QString& scope)
{
    const bool shortAuthorization = isShortScope(scope);
    QString& session = login.sessions[appKey + u'|' + scope];
    if (session.isEmpty()) {
        session = u"6100"_s + randomHex(32);
        m_issued.append({session, login.nick, shortAuthorization});
    }
    // Again on every visit: a catalogue loaded since then must know the session too.
    m_catalogue.addSession({session, login.nick, shortAuthorization});

    const QByteArray parameters
        = (u"expires_in=86400&re_expires_in=86400&visitor_nick="_s + login.nick).toUtf8().toBase64();
    const App* app = m_catalogue.findApp(appKey);
    const QByteArray signedText
        = appKey.toUtf8() + parameters + session.toUtf8() + (app ? app->secret.toUtf8() : QByteArray());
    const QByteArray sign = QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toBase64();
    return htmlPage(u"授权成功"_s,
                    u"<PRE>top_session="_s + session + u"&top_appkey="_s + appKey + u"&top_parameters="_s
                        + QString::fromLatin1(parameters) + u"&top_sign="_s + QString::fromLatin1(sign) + u"</PRE>"_s);
}

HttpResponse LoginPages::login(const HttpRequest& request)
{
    const LoggedRequest logged = record(request);
    const QMap<QString, QString>& params = logged.params;
    const QString redirectUrl = params.value(u"redirect_url"_s);
    if (request.method != "POST")
        return loginForm(redirectUrl, QString(), QString(), QString());

    const QString userName = params.value(u"TPL_username"_s);
    const QString attemptId = params.value(u"login_attempt"_s);
    const std::optional<Attempt> attempt
        = m_attempts.contains(attemptId) ? std::optional(m_attempts.take(attemptId)) : std::nullopt;
    const Account* account = m_catalogue.findAccount(userName);
    LoginPlan plan;
    if (attempt) {
        plan = attempt->plan;
    } else if (account) {
        plan = m_nextPlan.value_or(account->plan);
        m_nextPlan.reset();
    }

    if (plan.captcha && !(attempt && params.value(u"TPL_checkcode"_s) == attempt->captcha)) {
        const QString notice = attempt ? u"验证码错误,请重新输入."_s : QString();
        return loginForm(redirectUrl, userName, notice, newAttempt(plan));
    }
    // A checked safe-login box means the password comes from the security control, which is not there.
    const bool safeLogin = params.contains(u"J_SafeLoginCheck"_s);
    if (!account || account->password != params.value(u"TPL_password"_s) || safeLogin) {
        plan.captcha = true;
        const QString notice = safeLogin ? u"未检测到安全控件,请取消“安全控件登录”后重试."_s
                                         : u"您输入的密码和账户名不匹配,请重新输入."_s;
        return loginForm(redirectUrl, userName, notice, newAttempt(plan));
    }

    const QString token = randomHex(32);
    m_logins.insert(token, {account->nick, plan, false, {}, {}});
    HttpResponse response = redirectUrl.isEmpty() ? htmlPage(u"登录成功"_s, u"<p>登录成功</p>"_s)
                                                  : HttpResponse::redirect(QUrl(redirectUrl).toEncoded());
    response.extraHeaders.append(
        {"Set-Cookie", QByteArray(LoginCookie) + '=' + token.toLatin1() + "; Path=/; HttpOnly"});
    return response;
}

QString LoginPages::newAttempt(LoginPlan plan)
{
    const QString id = randomHex(16);
    m_attempts.insert(id, {plan, QString::number(QRandomGenerator::global()->bounded(1000, 10000))});
    return id;
}

HttpResponse LoginPages::loginForm(const QString& redirectUrl, const QString& userName, const QString& notice,
                                   const QString& attemptId)
{
    QString body = u"<form id=\"J_StaticForm\" action=\"/member/login.jhtml\" method=\"post\">"_s
        + u"<input type=\"hidden\" name=\"redirect_url\" value=\""_s + escaped(redirectUrl) + u"\">"_s;
    if (!attemptId.isEmpty())
        body += u"<input type=\"hidden\" name=\"login_attempt\" value=\""_s + attemptId + u"\">"_s;
    if (!notice.isEmpty())
        body += u"<p class=\"error\">"_s + escaped(notice) + u"</p>"_s;
    body += u"<p><label for=\"TPL_username\">会员名:</label><input type=\"text\" id=\"TPL_username\" "_s
        + u"name=\"TPL_username\" value=\""_s + escaped(userName) + u"\"></p>"_s
        + u"<p><label><input type=\"checkbox\" id=\"J_SafeLoginCheck\" name=\"J_SafeLoginCheck\" value=\"on\" "_s
        + u"checked>安全控件登录</label></p>"_s
        + u"<p><label for=\"TPL_password\">密码:</label><input type=\"password\" id=\"TPL_password\" "_s
        + u"name=\"TPL_password\" value=\"\"></p>"_s;
    if (!attemptId.isEmpty())
        body += u"<p>为了您的账号安全，请输入验证码</p><p><span id=\"J_CheckCodeText\">"_s
            + m_attempts.value(attemptId).captcha
            + u"</span> <input type=\"text\" id=\"TPL_checkcode\" name=\"TPL_checkcode\" value=\"\"></p>"_s;
    body += u"<p><button type=\"submit\" id=\"J_SubmitStatic\">登 录</button></p></form>"_s;
    return htmlPage(u"会员登录"_s, body);
}

bool LoginPages::isShortScope(const QString& scope)
{
    for (const QString& part : scope.split(u',')) {
        if (part.trimmed() == u"usergrade"_s)
            return true;
    }
    return false;
}

QString LoginPages::randomHex(int digits)
{
    QString text;
    while (text.size() < digits)
        text += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    return text.left(digits);
}

} // namespace fakemarket
