#pragma once

#include <QWidget>

class AppContext;
class LoginFlow;
class LoginPanels;
class QAction;
class QComboBox;
class TfrmAccountAdmin;
class TfrmAppKey;

// The account part of the target toolbar: "帐号管理", the account selector and "登录", with the account,
// app key and login windows behind them. The login panels float over loginPanelHost (the main window's
// central area); they and the login flow are created at the first login, so no browser runs before.
class AccountBar : public QWidget
{
    Q_OBJECT

public:
    AccountBar(AppContext& ctx, QWidget* loginPanelHost, QWidget* parent);
    ~AccountBar() override;

    // The entries of the main menu: "店铺帐号管理(&A)" (操作) and "配置淘宝授权证书(&K)..." (文件).
    QAction* accountAdminMenuAction() const { return m_accountAdminMenu; }
    QAction* appKeyMenuAction() const { return m_appKeyMenu; }

    bool isLoggedIn() const;
    // The text of the account selector "_users".
    QString accountText() const;
    // chkLogin: check that the app key may manage shops at the next login.
    void setCheckLogin(bool checked);
    // Reloads the account selector and the current account.
    void GetUserList();
    // "获取短授权".
    void UserGradeClick();
    // The login of the chosen account with its stored password, as "登录" starts it; nothing when logged in
    // already.
    void logInQuietly();
    // Centres the login panel on its host (the main window was resized).
    void centreLoginPanel();

signals:
    void loggedIn();
    void loggedOut();
    void shortAuthorizationObtained();
    // The target list is to be refilled: with this keyword, or (accountChosen) with the target keyword.
    void targetRefreshRequested(const QString& keyword);
    void accountChosen();

private:
    LoginFlow& loginFlow();
    void AccountAdminClick();
    void AppKeyClick();
    void LoginClick();
    void AccountChosen(int index);
    void showLoggedIn();
    void showLoggedOut();

    AppContext& m_ctx;
    QWidget* m_loginPanelHost;
    QComboBox* m_users = nullptr;
    QAction* m_login = nullptr;
    QAction* m_accountAdminMenu = nullptr;
    QAction* m_appKeyMenu = nullptr;
    TfrmAccountAdmin* m_accountWindow = nullptr;
    TfrmAppKey* m_appKeyWindow = nullptr;
    LoginPanels* m_loginPanels = nullptr;
    LoginFlow* m_loginFlow = nullptr;
    bool m_checkLogin = false;
};
