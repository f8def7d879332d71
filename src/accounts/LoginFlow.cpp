#include "accounts/LoginFlow.h"

#include "common/BusyPanel.h"
#include "common/WorkCoordinator.h"

#include "accounts/LoginBrowser.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "top/TopText.h"

using namespace Qt::StringLiterals;

namespace {

QString networkMessage()
{
    return u"无法正常访问互联网,请检查网络是否正常."_s;
}

QString keyMask()
{
    return u"********"_s;
}

bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u'~';
}

// Whether an address lies at or under another: "/container?appkey=1" is under "/container",
// "/container2" is not.
bool startsWithAddress(const QString& address, const QString& prefix)
{
    // An unset address must not match every page.
    if (prefix.isEmpty() || !address.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    return address.size() == prefix.size() || !continuesName(prefix.back())
        || !continuesName(address.at(prefix.size()));
}

} // namespace

LoginFlow::LoginFlow(AppContext& ctx, LoginBrowser& containerBrowser, LoginBrowser& loginBrowser, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_containerBrowser(containerBrowser)
    , m_loginBrowser(loginBrowser)
{
    connect(&m_containerBrowser, &LoginBrowser::documentCompleted, this, &LoginFlow::containerDocumentCompleted);
    connect(&m_containerBrowser, &LoginBrowser::cookieSessionEnded, this, &LoginFlow::cookieSessionEnded);
    connect(&m_loginBrowser, &LoginBrowser::documentCompleted, this, &LoginFlow::loginDocumentCompleted);
    connect(&m_loginBrowser, &LoginBrowser::elementCommandFinished, this, &LoginFlow::loginElementCommandFinished);
    // The login holds the network while its panel shows: no job starts with the session about to change.
    connect(&ctx.targetBusy(), &BusyPanel::changed, this, [this] {
        if (!m_ctx.targetBusy().isVisible() && m_ctx.coordinator().isRunning(this))
            m_ctx.coordinator().end(this);
    });
}

void LoginFlow::announce()
{
    if (!m_ctx.coordinator().isRunning(this))
        m_ctx.coordinator().begin({WorkCoordinator::Kind::RemoteJob, WorkCoordinator::Lane::Target,
                                   m_shortAuthorization ? u"获取短授权"_s : u"登录"_s, this});
}

QString LoginFlow::frameOpenMarker()
{
    return u"<iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" src=\""_s;
}

QString LoginFlow::frameCloseMarker()
{
    return u"\"></iframe>"_s;
}

QString LoginFlow::sessionKeyOf(const QString& pageSource)
{
    QString text = pageSource;
    const qsizetype pre = text.indexOf(u"<PRE>"_s);
    if (pre >= 0) {
        // A block that never closes is no result: the rest of the page is not searched.
        text = TopText::TextBetween(text.mid(pre), u"<PRE>"_s, u"</PRE>"_s);
    }
    return TopText::TextBetween(text, u"top_session="_s, u"&"_s);
}

QString LoginFlow::passwordUnreadableMessage(const QString& userNick, const QString& reason)
{
    return u"无法读取帐号 \""_s + userNick + u"\" 的密码,无法自动填写登录信息.\r\n"_s
        + u"请在弹出的登录窗口中手动完成登录.\r\n原因: "_s + reason;
}

void LoginFlow::LoginClick()
{
    // The session of a running job does not change under it.
    if (!m_ctx.coordinator().permits(WorkCoordinator::window()))
        return;
    m_frameAddress.clear();
    m_stopped = false;
    m_shortAuthorization = false;
    cancelFill();

    if (m_loggedIn) {
        if (!m_ctx.prompt().ask(u"是否要注销登录?"_s))
            return;
        m_ctx.app().SessionKey.clear();
        m_loggedIn = false;
        emit loggedOut();
        return;
    }
    if (m_ctx.app().UserNick.trimmed().isEmpty()) {
        m_ctx.prompt().warning(u"请选择登录目标店铺的帐号."_s);
        emit accountFocusRequested();
        return;
    }

    emit panelLowerRequested();
    m_ctx.targetBusy().show(u"正在登录中("_s + m_ctx.app().UserNick + u")..."_s);
    announce();
    // The container must not see the cookies of an earlier login: navigate only once they are gone.
    m_awaitingCookieSessionEnd = true;
    m_containerBrowser.endCookieSession();
}

void LoginFlow::cookieSessionEnded()
{
    if (!m_awaitingCookieSessionEnd)
        return;
    m_awaitingCookieSessionEnd = false;
    m_containerBrowser.navigate(m_ctx.app().ContainerURL);
}

void LoginFlow::UserGradeClick()
{
    if (!m_ctx.coordinator().permits(WorkCoordinator::window()))
        return;
    m_shortAuthorization = true;
    m_ctx.targetBusy().show(u"正在获取短授权,请稍等..."_s);
    announce();
    m_loginBrowser.navigate(m_ctx.app().ContainerURL + u"&scope=item,usergrade"_s);
}

void LoginFlow::CloseLabelClick()
{
    emit panelLowerRequested();
    emit panelHeightsRequested(PanelHeight, BrowserHeight);
    emit targetRefreshRequested(QString());
}

void LoginFlow::containerDocumentCompleted(const QString&, const QString& pageSource, const QString&)
{
    appendDebug(pageSource);
    if (pageSource.contains(LoginBrowser::networkErrorMarker())) {
        m_ctx.targetBusy().hide();
        m_ctx.prompt().error(networkMessage());
        return;
    }
    m_ctx.targetBusy().setCaption(u"正在验证中("_s + m_ctx.app().UserNick.trimmed() + u")..."_s);

    if (pageSource.contains(u"<PRE>"_s) && pageSource.contains(u"</PRE>"_s)) {
        // The container answered at once: the browser was still logged in and authorized.
        takeSessionKey(pageSource);
        completeLogin();
        return;
    }
    if (m_frameAddress.isEmpty())
        m_frameAddress = TopText::TextBetween(pageSource, frameOpenMarker(), frameCloseMarker());
    if (!m_frameAddress.isEmpty()) {
        m_loginBrowser.navigate(m_frameAddress);
        return;
    }
    m_ctx.targetBusy().hide();
    m_ctx.prompt().warning(u"登录失败,请检查淘宝授权应用证书配置是否正确."_s);
}

void LoginFlow::loginDocumentCompleted(const QString& address, const QString& pageSource, const QString& bodyHtml)
{
    // Whatever remained of a form fill belonged to the document that was replaced.
    cancelFill();
    if (m_stopped)
        return;
    if (m_checkLogin && !isLoginPage(address) && !startsWithAddress(address, m_ctx.endpoints().containerUrl)) {
        m_stopped = true;
        m_ctx.targetBusy().hide();
        m_ctx.prompt().error(permissionMessage());
        return;
    }

    appendDebug(pageSource);
    if (pageSource.contains(LoginBrowser::networkErrorMarker())) {
        m_ctx.targetBusy().hide();
        m_ctx.prompt().error(networkMessage());
        return;
    }
    if (pageSource.contains(u"为了您的账号安全，请输入验证码"_s)) {
        // The user completes and submits the page; its next document continues the login.
        emit panelRaiseRequested();
        m_ctx.targetBusy().hide();
        return;
    }
    if (isLoginPage(address)) {
        startFill();
        return;
    }
    if (isContainerPage(address))
        containerPageReached(pageSource, bodyHtml);
}

void LoginFlow::containerPageReached(const QString& pageSource, const QString& bodyHtml)
{
    m_ctx.targetBusy().show();
    announce();
    emit panelLowerRequested();

    if (bodyHtml.contains(u"手机有效性"_s) && bodyHtml.contains(u"二次验证"_s) && bodyHtml.contains(u"安全验证"_s)) {
        m_ctx.targetBusy().hide();
        showLoginPanel();
        return;
    }
    if (bodyHtml.contains(u"您授权后，此应用可以"_s)) {
        m_ctx.targetBusy().hide();
        emit panelHeightsRequested(TallPanelHeight, TallBrowserHeight);
        showLoginPanel();
        return;
    }
    emit panelHeightsRequested(PanelHeight, BrowserHeight);
    emit panelCentreRequested();

    if (bodyHtml.contains(u"error_description"_s)) {
        m_ctx.targetBusy().hide();
        if (bodyHtml.contains(u"此应用不允许当前用户访问"_s))
            m_ctx.prompt().error(notAllowedMessage());
        else if (m_shortAuthorization)
            m_ctx.prompt().error(u"获取短授权失败.\r\n原因:"_s + masked(bodyHtml));
        else
            m_ctx.prompt().error(u"登录失败.\r\n原因:"_s + masked(bodyHtml));
        return;
    }

    takeSessionKey(pageSource);
    if (m_shortAuthorization) {
        emit shortAuthorizationObtained();
        m_ctx.targetBusy().hide();
        m_ctx.prompt().info(u"成功获取短授权,你将拥有更新商品价格的权限,请确认."_s);
        return;
    }
    completeLogin();
}

void LoginFlow::takeSessionKey(const QString& pageSource)
{
    const QString key = sessionKeyOf(pageSource);
    m_ctx.app().SessionKey = key;
    const QString reported = key.isEmpty() ? u"(空)"_s : keyMask();
    appendDebug(u"SessionKey: "_s + reported + u'\n' + pageSource);
}

void LoginFlow::completeLogin()
{
    m_ctx.targetBusy().setCaption(u"登录成功.("_s + m_ctx.app().UserNick.trimmed() + u')');
    m_loggedIn = true;
    emit loggedIn();
    m_ctx.targetBusy().hide();
    emit targetRefreshRequested(QString());
}

void LoginFlow::showLoginPanel()
{
    emit panelCentreRequested();
    emit panelRaiseRequested();
}

void LoginFlow::startFill()
{
    const TTBAPP& app = m_ctx.app();
    const int run = m_fillRun;
    const QString nick = app.UserNick;
    StoredSecrets::readPassword(
        m_ctx, nick, app.UserPassword, app.UserPasswordInKeychain ? SecretPlace::Keychain : SecretPlace::Enciphered,
        this, [this, run, nick](const SecretStore::Result& result) {
            // The page was replaced, or a new login began, while the keychain answered.
            if (run != m_fillRun)
                return;
            if (result.ok()) {
                fillWith(result.secret);
                return;
            }
            // The page is there: the user can still log in by hand.
            m_ctx.targetBusy().hide();
            showLoginPanel();
            m_ctx.prompt().warning(passwordUnreadableMessage(nick, StoredSecrets::reasonOf(result)));
        });
}

void LoginFlow::fillWith(const QString& password)
{
    const TTBAPP& app = m_ctx.app();
    using Kind = FillStep::Kind;
    // Setting "checked" and then clicking leaves the safe-login box unchecked, so that the page takes the
    // password from its plain field: the order matters.
    m_fillSteps = {
        {Kind::Value, u"TPL_username"_s, QString(), app.UserNick},
        {Kind::Attribute, u"J_SafeLoginCheck"_s, u"checked"_s, u"true"_s},
        {Kind::Click, u"J_SafeLoginCheck"_s, QString(), QString()},
        {Kind::Value, u"TPL_password"_s, QString(), password},
        {Kind::Click, u"J_SubmitStatic"_s, QString(), QString()},
    };
    m_fillPendingElement.clear();
    sendNextFillStep();
}

void LoginFlow::sendNextFillStep()
{
    if (m_fillSteps.isEmpty())
        return;
    const FillStep step = m_fillSteps.takeFirst();
    m_fillPendingElement = step.element;
    switch (step.kind) {
    case FillStep::Kind::Value:
        m_loginBrowser.setElementValue(step.element, step.value);
        break;
    case FillStep::Kind::Attribute:
        m_loginBrowser.setElementAttribute(step.element, step.attribute, step.value);
        break;
    case FillStep::Kind::Click:
        m_loginBrowser.clickElement(step.element);
        break;
    }
}

void LoginFlow::cancelFill()
{
    ++m_fillRun;
    m_fillSteps.clear();
    m_fillPendingElement.clear();
}

void LoginFlow::loginElementCommandFinished(const QString& nameOrId, bool found)
{
    if (m_fillPendingElement.isEmpty() || nameOrId != m_fillPendingElement)
        return;
    m_fillPendingElement.clear();
    if (found) {
        sendNextFillStep();
        return;
    }
    // The marketplace changed its login page: say which element is missing and let the user log in by
    // hand in the panel; the container pages after that continue the flow.
    m_fillSteps.clear();
    m_ctx.targetBusy().hide();
    showLoginPanel();
    m_ctx.prompt().warning(u"登录页面缺少 \""_s + nameOrId + u"\" 元素,无法自动填写登录信息.\r\n"_s
                           + u"请在弹出的登录窗口中手动完成登录."_s);
}

bool LoginFlow::isLoginPage(const QString& address) const
{
    return startsWithAddress(address, m_ctx.endpoints().loginUrl);
}

bool LoginFlow::isContainerPage(const QString& address) const
{
    return startsWithAddress(address, m_ctx.endpoints().containerUrl)
        || startsWithAddress(address, m_ctx.endpoints().container2Url);
}

QString LoginFlow::permissionMessage() const
{
    return u"淘宝授权失败，你使用的淘宝授权证书无法管理店铺,\r\n"_s
        + u"请向淘宝申请应用服务：\"商家后台系统标签”,\r\n"_s + u"地址为："_s + m_ctx.endpoints().openUrl;
}

QString LoginFlow::notAllowedMessage() const
{
    return u"\""_s + m_ctx.app().UserNick + u"\" 登录失败.\r\n"_s
        + u"原因:此应用不允许当前用户访问,请检查淘宝是否授权.\r\n"_s + u"解决方法:\r\n"_s + u"     1.登录 "_s
        + m_ctx.endpoints().openUrl + u" 授权此用户允许访问.\r\n"_s
        + u"     2.配置允许访问的淘宝授权应用证书 App Key 及 App Sercet"_s;
}

QString LoginFlow::masked(const QString& text) const
{
    QString result = DebugLog::maskSecrets(text);
    for (const QString& key : {m_ctx.app().SessionKey, sessionKeyOf(text)}) {
        if (!key.isEmpty())
            result.replace(key, keyMask());
    }
    return result;
}

void LoginFlow::appendDebug(const QString& text) const
{
    if (m_ctx.debugLog().isVisible())
        m_ctx.debugLog().appendIfVisible(masked(text));
}
