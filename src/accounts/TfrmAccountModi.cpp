#include "accounts/TfrmAccountModi.h"

#include "accounts/AccountEditor.h"
#include "common/AppContext.h"
#include "store/TADOMain.h"
#include "widgets/WidgetUtil.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmAccountModi::TfrmAccountModi(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_userName(named(new QLineEdit(this), u"_UserName"_s))
    , m_password(named(new QLineEdit(this), u"_Password"_s))
    , m_remark(named(new QPlainTextEdit(this), u"_Remark"_s))
    , m_ok(named(new QPushButton(u"确认"_s, this), u"_OK"_s))
    , m_cancel(named(new QPushButton(u"取消"_s, this), u"_Cancel"_s))
{
    setObjectName(u"frmAccountModi"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s); // typed characters show as "*"
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(80);
    m_userName->setMinimumWidth(260);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(u"淘宝会员名:"_s, this), m_userName);
    form->addRow(new QLabel(u"密码"_s, this), m_password);
    form->addRow(new QLabel(u"描述:"_s, this), m_remark);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_remark);
    setTabOrder(m_remark, m_ok);
    setTabOrder(m_ok, m_cancel);
    for (QWidget* field : std::initializer_list<QWidget*>{m_userName, m_password, m_remark})
        field->installEventFilter(this);

    connect(m_ok, &QPushButton::clicked, this, &TfrmAccountModi::OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAccountModi::setupFor(const QString& caption, const AccountRecord& account)
{
    m_account = account;
    setWindowTitle(caption);
    m_userName->setText(account.uniqid != 0 ? account.userName : QString());
    m_password->setText(AccountEditor::passwordFieldText(account));
    m_remark->setPlainText(account.uniqid != 0 ? account.remark : QString());
}

bool TfrmAccountModi::openFor(const QString& caption, const AccountRecord& account)
{
    setupFor(caption, account);
    return exec() == QDialog::Accepted;
}

void TfrmAccountModi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_userName->setFocus(Qt::OtherFocusReason);
}

bool TfrmAccountModi::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a field inserts nothing and does not confirm: it moves on as Tab does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAccountModi::OKClick()
{
    if (m_attempt)
        return;
    setWaiting(true);
    AccountEditor(m_ctx).confirm(m_account, {m_userName->text(), m_password->text(), m_remark->toPlainText()},
                                 m_attempt, [this](const AccountEditor::Outcome& outcome) {
                                     setWaiting(false);
                                     if (outcome.saved) {
                                         accept();
                                         return;
                                     }
                                     if (outcome.focus == AccountEditor::Field::UserName) {
                                         m_userName->setFocus(Qt::OtherFocusReason);
                                         if (outcome.selectText)
                                             m_userName->selectAll();
                                     } else if (outcome.focus == AccountEditor::Field::Password) {
                                         m_password->setFocus(Qt::OtherFocusReason);
                                         if (outcome.selectText)
                                             m_password->selectAll();
                                     }
                                 });
}

void TfrmAccountModi::reject()
{
    // The keychain may take its time: 取消 always closes, and whatever answers later is dropped.
    setWaiting(false);
    QDialog::reject();
}

void TfrmAccountModi::setWaiting(bool waiting)
{
    delete m_attempt;
    if (waiting)
        m_attempt = new QObject(this);
    m_ok->setEnabled(!waiting);
}
