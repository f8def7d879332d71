#include "accounts/AccountEditor.h"
#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "accounts/AppCredentials.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/StoredSecrets.h"
#include "accounts/TfrmAccountAdmin.h"
#include "accounts/TfrmAccountModi.h"
#include "accounts/TfrmAppKey.h"
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"
#include "widgets/ReportListView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestAccountWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testAdminLayout();
    void testAdminListHoldsNoPassword();
    void testAdminNeedsSelection_data();
    void testAdminNeedsSelection();
    void testAdminDelete_data();
    void testAdminDelete();
    void testAdminModifyKeepsPasswordUnderNewName();
    void testAccountDialogEnterMovesFocus();
    void testAccountDialogCancelsWhileKeychainWaits_data();
    void testAccountDialogCancelsWhileKeychainWaits();
    void testAppKeyDialogCancelsWhileKeychainWaits();
    void testAppKeyDialog();
    void testAppKeyDialogCancelRebuildsContainer();
    void testAppKeyLinkOpensOpenPlatform();

private:
    AccountRecord addAccount(const QString& userName, const QString& password, const QString& remark = {});
    // Every account row, a line each, its stored secret column included.
    QString accountRows() const;
    // An account saved as the account dialog saves it: its password in the keychain.
    AccountRecord addToKeychain(const QString& userName, const QString& password);
    TfrmAccountAdmin* openAdmin();
    QString key(const QString& userName) const { return StoredSecrets::accountKey(m_ctx->store().params(), userName); }
    // Runs check on the modal dialog that opens next; the dialog is rejected afterwards unless check
    // closed it.
    template<typename Check>
    void onNextModal(Check check)
    {
        QTimer::singleShot(0, this, [check] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            check(dialog);
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
    }

    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<QWidget> m_window;
};

void TestAccountWindows::init()
{
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.containerUrl = u"http://127.0.0.1:9/container"_s;
    endpoints.openUrl = u"http://127.0.0.1:9/open"_s;
    m_test = std::make_unique<TestContext>(endpoints);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
}

void TestAccountWindows::cleanup()
{
    m_window.reset();
    m_test.reset();
}

AccountRecord TestAccountWindows::addAccount(const QString& userName, const QString& password, const QString& remark)
{
    AccountRecord record{0, userName, AccountPassword::storedForm(password, userName).value, remark};
    record.uniqid = AccountStore(m_ctx->store().db()).insert(record);
    return record;
}

QString TestAccountWindows::accountRows() const
{
    QStringList rows;
    for (const AccountRecord& a : AccountStore(m_ctx->store().db()).accounts())
        rows << QString::number(a.uniqid) + u'|' + a.userName + u'|' + a.password + u'|' + a.remark + u'|'
                + QString::number(static_cast<int>(a.place));
    return rows.join(u'\n');
}

AccountRecord TestAccountWindows::addToKeychain(const QString& userName, const QString& password)
{
    bool saved = false;
    AccountEditor(*m_ctx).confirm({}, {userName, password, QString()}, &m_ctx->secrets(),
                                  [&saved](const AccountEditor::Outcome& outcome) { saved = outcome.saved; });
    if (!QTest::qWaitFor([&] { return saved && m_test->keychain().isIdle(); }, 5000))
        return {};
    for (const AccountRecord& account : AccountStore(m_ctx->store().db()).accounts()) {
        if (account.userName == userName)
            return account;
    }
    return {};
}

TfrmAccountAdmin* TestAccountWindows::openAdmin()
{
    auto* admin = new TfrmAccountAdmin(*m_ctx, nullptr);
    m_window.reset(admin);
    admin->show();
    return admin;
}

void TestAccountWindows::testAdminLayout()
{
    TfrmAccountAdmin* admin = openAdmin();
    QCOMPARE(admin->windowTitle(), u"店铺帐号管理"_s);
    const auto* model = admin->listModel();
    QCOMPARE(model->columnCount(), 3);
    const QList<std::pair<QString, int>> columns = {{u"淘宝会员名"_s, 200}, {u"密码"_s, 100}, {u"描述"_s, 238}};
    auto* view = admin->findChild<ReportListView*>(u"_AccountList"_s);
    QVERIFY(view);
    for (int c = 0; c < columns.size(); ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), columns.at(c).first);
        QCOMPARE(view->columnWidth(c), columns.at(c).second);
    }

    QStringList toolbar;
    for (QAction* action : admin->findChild<QToolBar*>(u"_ToolBar"_s)->actions())
        toolbar << action->objectName() + u'=' + action->text();
    QCOMPARE(
        toolbar,
        QStringList({u"_Add=添加店铺帐号"_s, u"_Modi=修改店铺帐号"_s, u"_Delete=删除店铺帐号"_s, u"_Close=关闭"_s}));
    QStringList popup;
    for (QAction* action : admin->findChild<QMenu*>(u"_PopupMenu"_s)->actions())
        popup << (action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(popup, QStringList({u"全选"_s, u"-"_s, u"添加店铺帐号"_s, u"修改店铺帐号"_s, u"-"_s, u"删除店铺帐号"_s}));
    QCOMPARE(admin->findChild<QLabel*>(u"_Total"_s)->text(), u" 共 0 项"_s);

    admin->findChild<QAction*>(u"_Close"_s)->trigger();
    QVERIFY(!admin->isVisible());
}

void TestAccountWindows::testAdminListHoldsNoPassword()
{
    const AccountRecord alice = addAccount(u"alice"_s, u"alice-secret"_s, u"主店"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"bob-secret"_s, u"line 1\nline 2"_s);
    TfrmAccountAdmin* admin = openAdmin();
    ReportListModel* model = admin->listModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(admin->findChild<QLabel*>(u"_Total"_s)->text(), u" 共 2 项"_s);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->data(model->index(0, 0)).toString(), u"alice"_s);
    QCOMPARE(model->data(model->index(1, 2)).toString(), u"line 1\nline 2"_s);

    const QStringList secrets = {alice.password, bob.password, u"alice-secret"_s, u"bob-secret"_s};
    for (int r = 0; r < model->rowCount(); ++r) {
        QCOMPARE(model->data(model->index(r, 1)).toString(), u"********"_s);
        for (int c = 0; c < model->columnCount(); ++c) {
            for (int role = 0; role <= Qt::UserRole + 32; ++role) {
                const QString value = model->data(model->index(r, c), role).toString();
                for (const QString& secret : secrets)
                    QVERIFY2(!value.contains(secret), qPrintable(u"role "_s + QString::number(role)));
            }
        }
    }
}

void TestAccountWindows::testAdminNeedsSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("warning");
    QTest::newRow("modify") << u"_Modi"_s << u"请选择要修改的店铺帐号."_s;
    QTest::newRow("delete") << u"_Delete"_s << u"请选择要删除的项"_s;
}

void TestAccountWindows::testAdminNeedsSelection()
{
    QFETCH(QString, action);
    QFETCH(QString, warning);
    addAccount(u"alice"_s, u"pw"_s);
    TfrmAccountAdmin* admin = openAdmin();
    admin->findChild<QAction*>(action)->trigger();
    QCOMPARE(m_prompt->entries().size(), 1);
    QCOMPARE(m_prompt->last().kind, u"message"_s);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().text, warning);
    QCOMPARE(admin->listModel()->rowCount(), 1);
}

void TestAccountWindows::testAdminDelete_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("one row, yes") << QList<int>{1} << true << u"是否要删除: bob"_s
                                  << QStringList{u"alice"_s, u"carol"_s};
    QTest::newRow("two rows, yes") << QList<int>{0, 2} << true << u"是否要删除选中的 2 个项?"_s
                                   << QStringList{u"bob"_s};
    QTest::newRow("one row, no") << QList<int>{0} << false << u"是否要删除: alice"_s
                                 << QStringList{u"alice"_s, u"bob"_s, u"carol"_s};
}

void TestAccountWindows::testAdminDelete()
{
    QFETCH(QList<int>, rows);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);
    for (const QString& name : {u"alice"_s, u"bob"_s, u"carol"_s})
        QCOMPARE(addToKeychain(name, u"pw "_s + name).place, SecretPlace::Keychain);
    TfrmAccountAdmin* admin = openAdmin();
    auto* view = admin->findChild<ReportListView*>(u"_AccountList"_s);
    for (int row : rows)
        view->selectionModel()->select(admin->listModel()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompt->queue(answer);
    admin->findChild<QAction*>(u"_Delete"_s)->trigger();

    QCOMPARE(m_prompt->last().kind, u"question"_s);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Question);
    QCOMPARE(m_prompt->last().text, question);
    QStringList names;
    for (const AccountRecord& a : AccountStore(m_ctx->store().db()).accounts())
        names << a.userName;
    QCOMPARE(names, remaining);
    // Each deleted account's keychain entry goes too.
    QTRY_VERIFY(m_test->keychain().isIdle());
    QMap<QString, QString> entries;
    for (const QString& name : remaining)
        entries.insert(key(name), u"pw "_s + name);
    QCOMPARE(m_test->keychain().entries(), entries);
    QCOMPARE(admin->listModel()->rowCount(), remaining.size());
    QCOMPARE(admin->findChild<QLabel*>(u"_Total"_s)->text(), u" 共 "_s + QString::number(remaining.size()) + u" 项"_s);
}

void TestAccountWindows::testAdminModifyKeepsPasswordUnderNewName()
{
    addAccount(u"alice"_s, u"pw-a"_s);
    const AccountRecord bob = addAccount(u"bob"_s, u"bob 的密码 "_s, u"old remark"_s);
    TfrmAccountAdmin* admin = openAdmin();
    auto* view = admin->findChild<ReportListView*>(u"_AccountList"_s);
    view->selectionModel()->select(admin->listModel()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QString caption;
    QStringList opened;
    onNextModal([&](QDialog* dialog) {
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(u"_UserName"_s);
        auto* password = dialog->findChild<QLineEdit*>(u"_Password"_s);
        auto* remark = dialog->findChild<QPlainTextEdit*>(u"_Remark"_s);
        opened = QStringList{name->text(), password->text(), remark->toPlainText()};
        name->setText(u"robert"_s);
        remark->setPlainText(u"new remark"_s);
        dialog->findChild<QPushButton*>(u"_OK"_s)->click();
        // The keychain answers from the event loop.
        QTRY_VERIFY(!dialog->isVisible());
    });
    admin->findChild<QAction*>(u"_Modi"_s)->trigger();

    QCOMPARE(caption, u"修改店铺帐号"_s);
    QCOMPARE(opened, QStringList({u"bob"_s, u"****45676930****"_s, u"old remark"_s}));
    QVERIFY(m_prompt->entries().isEmpty());
    const QList<AccountRecord> accounts = AccountStore(m_ctx->store().db()).accounts();
    QCOMPARE(accounts.at(1).userName, u"robert"_s);
    QCOMPARE(accounts.at(1).remark, u"new remark"_s);
    // The password the store held moved into the keychain, under the new name.
    QCOMPARE(accounts.at(1).place, SecretPlace::Keychain);
    QCOMPARE(m_test->keychain().entries(), (QMap<QString, QString>{{key(u"robert"_s), u"bob 的密码 "_s}}));
    QCOMPARE(admin->listModel()->data(admin->listModel()->index(1, 0)).toString(), u"robert"_s);

    // Adding opens the same dialog empty, under its own caption.
    QStringList added;
    onNextModal([&](QDialog* dialog) {
        if (!dialog)
            return;
        added = QStringList{dialog->windowTitle(), dialog->findChild<QLineEdit*>(u"_UserName"_s)->text(),
                            dialog->findChild<QLineEdit*>(u"_Password"_s)->text(),
                            dialog->findChild<QPlainTextEdit*>(u"_Remark"_s)->toPlainText()};
    });
    admin->findChild<QAction*>(u"_Add"_s)->trigger();
    QCOMPARE(added, QStringList({u"添加店铺帐号"_s, QString(), QString(), QString()}));
    QCOMPARE(admin->listModel()->rowCount(), 2);
}

void TestAccountWindows::testAccountDialogEnterMovesFocus()
{
    auto* dialog = new TfrmAccountModi(*m_ctx, nullptr);
    m_window.reset(dialog);
    dialog->setupFor(u"添加店铺帐号"_s, AccountRecord());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* name = dialog->findChild<QLineEdit*>(u"_UserName"_s);
    auto* password = dialog->findChild<QLineEdit*>(u"_Password"_s);
    auto* remark = dialog->findChild<QPlainTextEdit*>(u"_Remark"_s);
    auto* ok = dialog->findChild<QPushButton*>(u"_OK"_s);
    QTRY_COMPARE(QApplication::focusWidget(), name);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int(u'*'));

    QTest::keyClicks(name, u"shop"_s);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClicks(password, u"pw"_s);
    QTest::keyClick(password, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), remark);
    QTest::keyClicks(remark, u"ab"_s);
    QTest::keyClick(remark, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ok);

    // Nothing was inserted and nothing confirmed.
    QCOMPARE(remark->toPlainText(), u"ab"_s);
    QVERIFY(dialog->isVisible());
    QVERIFY(AccountStore(m_ctx->store().db()).accounts().isEmpty());
    QVERIFY(m_prompt->entries().isEmpty());

    // A refused confirm focuses the field at fault with its text selected.
    addAccount(u"shop"_s, u"x"_s);
    ok->click();
    QCOMPARE(m_prompt->last().text, u"淘宝会员名:\"shop\" 已存在,请重新输入."_s);
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(name->selectedText(), u"shop"_s);
}

void TestAccountWindows::testAccountDialogCancelsWhileKeychainWaits_data()
{
    QTest::addColumn<bool>("existing"); // a new password for an account whose password is in the keychain
    QTest::newRow("a new account") << false;
    QTest::newRow("a changed password") << true;
}

void TestAccountWindows::testAccountDialogCancelsWhileKeychainWaits()
{
    QFETCH(bool, existing);
    AccountRecord bob;
    if (existing) {
        bob = addToKeychain(u"bob"_s, u"old pw"_s);
        QCOMPARE(bob.place, SecretPlace::Keychain);
    }
    const QString before = accountRows();
    auto* dialog = new TfrmAccountModi(*m_ctx, nullptr);
    m_window.reset(dialog);
    dialog->setupFor(existing ? u"修改店铺帐号"_s : u"添加店铺帐号"_s, existing ? bob : AccountRecord());
    dialog->show();
    dialog->findChild<QLineEdit*>(u"_UserName"_s)->setText(existing ? u"bob"_s : u"carol"_s);
    dialog->findChild<QLineEdit*>(u"_Password"_s)->setText(u"new pw"_s);
    dialog->findChild<QPlainTextEdit*>(u"_Remark"_s)->setPlainText(u"r"_s);

    // The keychain waits for an unlock nobody gives: 确认 waits, 取消 still closes the dialog.
    m_test->keychain().hold();
    auto* ok = dialog->findChild<QPushButton*>(u"_OK"_s);
    auto* cancel = dialog->findChild<QPushButton*>(u"_Cancel"_s);
    ok->click();
    QVERIFY(!ok->isEnabled());
    QVERIFY(cancel->isEnabled());
    cancel->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    // Whatever the keychain does afterwards, the store and the keychain are as they were: the entry it wrote
    // late names nothing and goes.
    const QMap<QString, QString> entries = m_test->keychain().entries();
    m_test->keychain().release();
    QTRY_VERIFY(m_test->keychain().isIdle());
    QVERIFY(m_prompt->entries().isEmpty());
    QCOMPARE(accountRows(), before);
    QCOMPARE(m_test->keychain().entries(), entries);

    // Opened again, the dialog works as before.
    dialog->setupFor(u"添加店铺帐号"_s, AccountRecord());
    dialog->show();
    dialog->findChild<QLineEdit*>(u"_UserName"_s)->setText(u"dave"_s);
    dialog->findChild<QLineEdit*>(u"_Password"_s)->setText(u"pw-d"_s);
    ok->click();
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestAccountWindows::testAppKeyDialogCancelsWhileKeychainWaits()
{
    const QString before = TempStore::dumpSchemaAndRows(m_ctx->store().db());
    auto* dialog = new TfrmAppKey(*m_ctx, nullptr);
    m_window.reset(dialog);
    dialog->show();
    dialog->findChild<QCheckBox*>(u"_bCheck"_s)->click();
    dialog->findChild<QLineEdit*>(u"_AppKey"_s)->setText(u"87654321"_s);
    dialog->findChild<QLineEdit*>(u"_AppSecret"_s)->setText(u"new-secret"_s);
    m_test->keychain().hold();
    dialog->findChild<QPushButton*>(u"_OK"_s)->click();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    // The entry the keychain wrote late names nothing: it goes.
    m_test->keychain().release();
    QTRY_VERIFY(m_test->keychain().isIdle());
    QVERIFY(m_test->keychain().entries().isEmpty());
    QVERIFY(m_prompt->entries().isEmpty());
    QCOMPARE(TempStore::dumpSchemaAndRows(m_ctx->store().db()), before);
}

void TestAccountWindows::testAppKeyDialog()
{
    SqlUtil::exec(m_ctx->store().db(), u"UPDATE _AppKey SET bCheck = 1, appkey = ' 12345678 ', AppSecret = ' s3 '"_s);
    auto* dialog = new TfrmAppKey(*m_ctx, nullptr);
    m_window.reset(dialog);
    dialog->show();
    QCOMPARE(dialog->windowTitle(), u"配置淘宝授权证书"_s);
    auto* check = dialog->findChild<QCheckBox*>(u"_bCheck"_s);
    auto* key = dialog->findChild<QLineEdit*>(u"_AppKey"_s);
    auto* secret = dialog->findChild<QLineEdit*>(u"_AppSecret"_s);
    auto* ok = dialog->findChild<QPushButton*>(u"_OK"_s);
    QCOMPARE(check->text(), u"自定义淘宝授权应用证书"_s);
    QVERIFY(check->isChecked());
    QCOMPARE(key->text(), u"12345678"_s);
    // A kept secret is never shown, not even masked: the field holds its placeholder.
    QCOMPARE(secret->text(), AppKeyConfig::secretPlaceholder());
    QCOMPARE(secret->echoMode(), QLineEdit::Password);
    QVERIFY(key->isEnabled() && secret->isEnabled());

    key->setText(u"1234a"_s);
    ok->click();
    QCOMPARE(m_prompt->last().text, u"输入的 App Key 值,格式不正确."_s);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->focusWidget(), key);

    check->click();
    QVERIFY(!key->isEnabled() && !secret->isEnabled());
    ok->click();
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(m_prompt->last().text, u"配置完成,请确认"_s);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(SqlUtil::scalar(m_ctx->store().db(), u"SELECT bCheck || '|' || appkey FROM _AppKey"_s).toString(),
             u"0|1234a"_s);

    // Shown again, it reads the store afresh; Escape cancels.
    dialog->show();
    QVERIFY(!check->isChecked());
    QVERIFY(!key->isEnabled());
    QCOMPARE(key->text(), u"1234a"_s);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    // A typed secret goes into the keychain, and is used at once.
    dialog->show();
    check->click();
    key->setText(u"87654321"_s);
    secret->setText(u" new-secret "_s);
    ok->click();
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(SqlUtil::scalar(m_ctx->store().db(),
                             u"SELECT bCheck || '|' || appkey || '|' || AppSecret || '|' || SecretPlace FROM _AppKey"_s)
                 .toString(),
             u"1|87654321|"_s + AppCredentials::readAppKeyRow(m_ctx->store().db()).appSecret + u"|2"_s);
    QCOMPARE(m_test->keychain().entries(),
             (QMap<QString, QString>{{StoredSecrets::appSecretKey(m_ctx->store().params()), u"new-secret"_s}}));
    QCOMPARE(m_ctx->app().AppKey, u"87654321"_s);
    QCOMPARE(m_ctx->app().AppSecret, u"new-secret"_s);
    dialog->show();
    QCOMPARE(secret->text(), AppKeyConfig::secretPlaceholder());
    dialog->reject();
}

void TestAccountWindows::testAppKeyDialogCancelRebuildsContainer()
{
    auto* dialog = new TfrmAppKey(*m_ctx, nullptr);
    m_window.reset(dialog);
    m_ctx->app().AppKey = u"11112222"_s;
    m_ctx->app().ContainerURL = u"stale"_s;
    bool shown = false;
    onNextModal([&](QDialog* modal) { shown = modal == dialog; });
    QCOMPARE(dialog->showModal(), int(QDialog::Rejected));
    QVERIFY(shown);
    QCOMPARE(m_ctx->app().ContainerURL, u"http://127.0.0.1:9/container?appkey=11112222"_s);
}

void TestAccountWindows::testAppKeyLinkOpensOpenPlatform()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    auto* dialog = new TfrmAppKey(*m_ctx, nullptr);
    m_window.reset(dialog);
    dialog->show();
    auto* link = dialog->findChild<QLabel*>(u"_OpenPlatform"_s);
    QVERIFY(link->text().contains(u"访问淘宝网开放平台"_s));
    emit link->linkActivated(u"open"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl(u"http://127.0.0.1:9/open"_s)}));
}

QTEST_MAIN(TestAccountWindows)
#include "tst_accountwindows.moc"
