#pragma once

#include "Catalogue.h"
#include "HttpMessage.h"
#include "TopTypes.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace fakemarket {

// The web login: the authorization container (/container, and /container2 as the alternate container) and
// the login page (/member/login.jhtml). A browser without a login gets a container page that frames the
// login page; the login form checks the catalogue's accounts and answers a session cookie; with it the
// container shows what the account's login plan asks for (phone check, authorization, error) and then the
// result page with a session the gateway accepts. Every page is sent exactly as written here.
class LoginPages
{
public:
    static constexpr char LoginCookie[] = "fm_login";
    static constexpr char PhoneCode[] = "123456";

    explicit LoginPages(Catalogue& catalogue);

    HttpResponse container(const HttpRequest& request);
    HttpResponse login(const HttpRequest& request);

    // The plan of the next login form post that names an account, instead of the account's own plan.
    void setNextLoginPlan(const LoginPlan& plan) { m_nextPlan = plan; }

    QList<LoggedRequest> requests() const { return m_log; }
    void clearLog() { m_log.clear(); }
    QList<Session> issuedSessions() const { return m_issued; }

private:
    struct Login
    {
        QString nick;
        LoginPlan plan;
        bool phoneChecked = false;
        QSet<QString> authorized; // app key + scope
        QHash<QString, QString> sessions; // app key + scope -> session
    };
    // A login form shown again (captcha, wrong password): the plan it was started with and its captcha.
    struct Attempt
    {
        LoginPlan plan;
        QString captcha;
    };

    LoggedRequest record(const HttpRequest& request);
    Login* loginOf(const HttpRequest& request);
    HttpResponse loginForm(const QString& redirectUrl, const QString& userName, const QString& notice,
                           const QString& attemptId);
    QString newAttempt(LoginPlan plan);
    HttpResponse result(Login& login, const QString& appKey, const QString& scope);

    static QString hostOf(const HttpRequest& request);
    static HttpResponse errorPage(const QString& error, const QString& description);
    static HttpResponse framePage(const HttpRequest& request);
    static HttpResponse phoneCheckPage(const HttpRequest& request);
    static HttpResponse authorizationPage(const HttpRequest& request, const QString& appKey, const QString& scope);
    static bool isShortScope(const QString& scope);
    static QString randomHex(int digits);

    Catalogue& m_catalogue;
    std::optional<LoginPlan> m_nextPlan;
    QHash<QString, Login> m_logins; // by the session cookie's value
    QHash<QString, Attempt> m_attempts;
    QList<LoggedRequest> m_log;
    QList<Session> m_issued;
};

} // namespace fakemarket
