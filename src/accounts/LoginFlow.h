#pragma once

#include <QList>
#include <QObject>
#include <QString>

class AppContext;
class LoginBrowser;

// The web login: drives the marketplace's login and authorization pages in two embedded browsers to a
// session key (TTBAPP::SessionKey), logs out, and fetches the short authorization that lets the key change
// prices. It talks to the user only through the prompt and the second busy panel; the main window follows
// its signals:
//   loggedIn()                    empty the target list view, enable every shop action except
//                                 "上传更新商品价格", disable the account selector, _Login caption "注销登录"
//   loggedOut()                   enable the account selector, _Login caption "登录", disable every shop
//                                 action including "上传更新商品价格"
//   shortAuthorizationObtained()  enable "上传更新商品价格"
//   panelRaiseRequested()         bring the login panel to the front
//   panelLowerRequested()         put the login panel behind the main view
//   panelHeightsRequested(p, b)   set the login panel's height to p and the login browser's to b
//   panelCentreRequested()        centre the login panel on the main window
//   targetRefreshRequested(k)     refresh the target view with the keyword k
//   accountFocusRequested()       put the focus on the account selector
// The window also feeds setCheckLogin() from the check box chkLogin, calls LoginClick, UserGradeClick and
// CloseLabelClick from _Login, "获取短授权" and the panel's "关闭" label, and re-centres the panel when it is
// resized. Both browsers must outlive this object.
class LoginFlow : public QObject
{
    Q_OBJECT

public:
    static constexpr int PanelHeight = 313;
    static constexpr int BrowserHeight = 269;
    static constexpr int TallPanelHeight = 613;
    static constexpr int TallBrowserHeight = 569;

    LoginFlow(AppContext& ctx, LoginBrowser& containerBrowser, LoginBrowser& loginBrowser, QObject* parent = nullptr);

    void LoginClick();
    void UserGradeClick();
    void CloseLabelClick();

    // chkLogin: check that the app key may manage shops (unchecked at every start, not stored).
    void setCheckLogin(bool checked) { m_checkLogin = checked; }
    bool checkLogin() const { return m_checkLogin; }

    // The logged-in mark of _Login.
    bool isLoggedIn() const { return m_loggedIn; }
    // The short-authorization mark: from the start of a short authorization until the next login click.
    bool isShortAuthorization() const { return m_shortAuthorization; }
    // Set when the app key permission check failed; the login browser's pages are ignored until the next
    // login click.
    bool isStopped() const { return m_stopped; }
    // The login page address taken from the container page; cleared at each login click.
    QString loginFrameAddress() const { return m_frameAddress; }

    // The opening and closing markers of the container page's login frame, exactly as the container sends
    // them.
    static QString frameOpenMarker();
    static QString frameCloseMarker();
    // The session key of a result page: the value after "top_session=" up to the next "&", inside the
    // <PRE> block when there is one; nothing when that block never closes.
    static QString sessionKeyOf(const QString& pageSource);
    // The warning when the current account's password cannot be read for the login page.
    static QString passwordUnreadableMessage(const QString& userNick, const QString& reason);

signals:
    void loggedIn();
    void loggedOut();
    void shortAuthorizationObtained();
    void panelRaiseRequested();
    void panelLowerRequested();
    void panelHeightsRequested(int panelHeight, int browserHeight);
    void panelCentreRequested();
    void targetRefreshRequested(const QString& keyword);
    void accountFocusRequested();

private:
    // The login holds the network as "登录" (or "获取短授权") from its panel showing until it hides.
    void announce();
    struct FillStep
    {
        enum class Kind { Value, Attribute, Click };
        Kind kind;
        QString element;
        QString attribute;
        QString value;
    };

    void containerDocumentCompleted(const QString& address, const QString& pageSource, const QString& bodyHtml);
    void loginDocumentCompleted(const QString& address, const QString& pageSource, const QString& bodyHtml);
    void cookieSessionEnded();
    void loginElementCommandFinished(const QString& nameOrId, bool found);

    // Reads the current account's password from where it is kept, then fills the login page.
    void startFill();
    void fillWith(const QString& password);
    void sendNextFillStep();
    void cancelFill();
    void containerPageReached(const QString& pageSource, const QString& bodyHtml);
    void takeSessionKey(const QString& pageSource);
    void completeLogin();
    void showLoginPanel();

    bool isLoginPage(const QString& address) const;
    bool isContainerPage(const QString& address) const;
    QString permissionMessage() const;
    QString notAllowedMessage() const;
    // Masks every session value and the keys in use before a text reaches the debug view or a message.
    QString masked(const QString& text) const;
    void appendDebug(const QString& text) const;

    AppContext& m_ctx;
    LoginBrowser& m_containerBrowser;
    LoginBrowser& m_loginBrowser;

    bool m_checkLogin = false;
    bool m_loggedIn = false;
    bool m_shortAuthorization = false;
    bool m_stopped = false;
    bool m_awaitingCookieSessionEnd = false;
    QString m_frameAddress;
    QList<FillStep> m_fillSteps;
    QString m_fillPendingElement;
    int m_fillRun = 0; // a password read for an earlier fill finds another number and is dropped
};
