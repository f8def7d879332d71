#include "accounts/AccountBar.h"

#include "accounts/AccountSelector.h"
#include "accounts/LoginFlow.h"
#include "accounts/LoginPanels.h"
#include "accounts/TfrmAccountAdmin.h"
#include "accounts/TfrmAppKey.h"
#include "common/AppContext.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
// The selector's entries carry, beside the stored password, whether the password is in the keychain.
constexpr int InKeychainRole = Qt::UserRole + 1;

QToolButton* toolButtonFor(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
} // namespace

AccountBar::AccountBar(AppContext& ctx, QWidget* loginPanelHost, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_loginPanelHost(loginPanelHost)
{
    setObjectName(u"_AccountBar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    auto* accountAdmin = named(new QAction(u"帐号管理"_s, this), u"_AccountAdmin"_s);
    row->addWidget(toolButtonFor(accountAdmin, this));
    row->addWidget(new QLabel(u" 帐号:"_s, this));
    m_users = named(new QComboBox(this), u"_users"_s);
    m_users->setMinimumWidth(140);
    row->addWidget(m_users);
    m_login = named(new QAction(u"登录"_s, this), u"_Login"_s);
    row->addWidget(toolButtonFor(m_login, this));

    m_accountAdminMenu = named(new QAction(u"店铺帐号管理(&A)"_s, this), u"NAccountAdmin"_s);
    m_appKeyMenu = named(new QAction(u"配置淘宝授权证书(&K)..."_s, this), u"NAppKey"_s);
    WorkCoordinator& coordinator = m_ctx.coordinator();
    for (QAction* action : {accountAdmin, m_accountAdminMenu})
        connect(action, &QAction::triggered, this,
                coordinator.guarded(WorkCoordinator::window(), [this] { AccountAdminClick(); }));
    connect(m_appKeyMenu, &QAction::triggered, this,
            coordinator.guarded(WorkCoordinator::window(), [this] { AppKeyClick(); }));
    connect(m_login, &QAction::triggered, this, &AccountBar::LoginClick);
    connect(m_users, &QComboBox::activated, this, &AccountBar::AccountChosen);
}

AccountBar::~AccountBar() = default;

bool AccountBar::isLoggedIn() const
{
    return m_loginFlow && m_loginFlow->isLoggedIn();
}

QString AccountBar::accountText() const
{
    return m_users->currentText();
}

void AccountBar::setCheckLogin(bool checked)
{
    m_checkLogin = checked;
    if (m_loginFlow)
        m_loginFlow->setCheckLogin(checked);
}

void AccountBar::AccountAdminClick()
{
    if (!m_accountWindow)
        m_accountWindow = new TfrmAccountAdmin(m_ctx, this);
    m_accountWindow->showModal();
    GetUserList();
}

void AccountBar::AppKeyClick()
{
    if (!m_appKeyWindow)
        m_appKeyWindow = new TfrmAppKey(m_ctx, this);
    // The dialog rebuilds ContainerURL when it closes, whatever the answer.
    m_appKeyWindow->showModal();
}

void AccountBar::GetUserList()
{
    AccountSelection selection;
    StoreGuard::run(m_ctx.prompt(),
                    [&] { selection = AccountSelector::GetUserList(m_ctx.store().db(), m_ctx.store().params()); });
    m_users->clear();
    for (const AccountEntry& entry : selection.entries) {
        m_users->addItem(entry.text, entry.value);
        m_users->setItemData(m_users->count() - 1, entry.inKeychain, InKeychainRole);
    }
    m_users->setCurrentIndex(selection.selected);
    const CurrentAccount current = selection.current();
    m_ctx.app().UserNick = current.UserNick;
    m_ctx.app().UserPassword = current.UserPassword;
    m_ctx.app().UserPasswordInKeychain = current.UserPasswordInKeychain;
}

void AccountBar::AccountChosen(int index)
{
    if (index < 0)
        return;
    const CurrentAccount current
        = AccountSelector::chooseAccount(m_ctx.store().params(),
                                         {m_users->itemText(index), m_users->itemData(index).toString(),
                                          m_users->itemData(index, InKeychainRole).toBool()});
    m_ctx.app().UserNick = current.UserNick;
    m_ctx.app().UserPassword = current.UserPassword;
    m_ctx.app().UserPasswordInKeychain = current.UserPasswordInKeychain;
    emit accountChosen();
}

LoginFlow& AccountBar::loginFlow()
{
    if (m_loginFlow)
        return *m_loginFlow;
    m_loginPanels = new LoginPanels(m_loginPanelHost);
    m_loginPanels->sendBehind();
    m_loginFlow = new LoginFlow(m_ctx, m_loginPanels->containerBrowser(), m_loginPanels->loginBrowser(), this);
    m_loginFlow->setCheckLogin(m_checkLogin);
    connect(m_loginFlow, &LoginFlow::loggedIn, this, &AccountBar::showLoggedIn);
    connect(m_loginFlow, &LoginFlow::loggedOut, this, &AccountBar::showLoggedOut);
    connect(m_loginFlow, &LoginFlow::shortAuthorizationObtained, this, &AccountBar::shortAuthorizationObtained);
    connect(m_loginFlow, &LoginFlow::panelRaiseRequested, m_loginPanels, &LoginPanels::bringToFront);
    connect(m_loginFlow, &LoginFlow::panelLowerRequested, m_loginPanels, &LoginPanels::sendBehind);
    connect(m_loginFlow, &LoginFlow::panelHeightsRequested, m_loginPanels, &LoginPanels::setHeights);
    connect(m_loginFlow, &LoginFlow::panelCentreRequested, this, &AccountBar::centreLoginPanel);
    connect(m_loginFlow, &LoginFlow::targetRefreshRequested, this, &AccountBar::targetRefreshRequested);
    connect(m_loginFlow, &LoginFlow::accountFocusRequested, m_users, [this] { m_users->setFocus(); });
    connect(m_loginPanels, &LoginPanels::closeClicked, m_loginFlow, &LoginFlow::CloseLabelClick);
    centreLoginPanel();
    return *m_loginFlow;
}

void AccountBar::LoginClick()
{
    loginFlow().LoginClick();
}

void AccountBar::logInQuietly()
{
    // Logged in already: the login would ask whether to log out.
    if (!isLoggedIn())
        loginFlow().LoginClick();
}

void AccountBar::UserGradeClick()
{
    loginFlow().UserGradeClick();
}

void AccountBar::centreLoginPanel()
{
    if (m_loginPanels)
        m_loginPanels->centreIn(m_loginPanelHost->size());
}

void AccountBar::showLoggedIn()
{
    m_users->setEnabled(false);
    m_login->setText(u"注销登录"_s);
    emit loggedIn();
}

void AccountBar::showLoggedOut()
{
    m_users->setEnabled(true);
    m_login->setText(u"登录"_s);
    emit loggedOut();
}
