#include "accounts/TfrmAppKey.h"

#include "accounts/AppKeyConfig.h"
#include "common/AppContext.h"
#include "widgets/WidgetUtil.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmAppKey::TfrmAppKey(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_check(named(new QCheckBox(u"自定义淘宝授权应用证书"_s, this), u"_bCheck"_s))
    , m_appKey(named(new QLineEdit(this), u"_AppKey"_s))
    , m_appSecret(named(new QLineEdit(this), u"_AppSecret"_s))
    , m_link(named(new QLabel(this), u"_OpenPlatform"_s))
    , m_ok(named(new QPushButton(u"确定"_s, this), u"_OK"_s))
    , m_cancel(named(new QPushButton(u"取消"_s, this), u"_Cancel"_s))
{
    setObjectName(u"frmAppKey"_s);
    setWindowTitle(u"配置淘宝授权证书"_s);
    m_appSecret->setEchoMode(QLineEdit::Password);
    m_appKey->setMinimumWidth(280);
    m_link->setText(u"<a href=\"open\">访问淘宝网开放平台</a>"_s);
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(u"App Key:"_s, this), m_appKey);
    form->addRow(new QLabel(u"App Secret:"_s, this), m_appSecret);

    m_ok->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_link);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_check);
    layout->addLayout(form);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_check, &QCheckBox::toggled, this, &TfrmAppKey::CheckClick);
    connect(m_link, &QLabel::linkActivated, this, &TfrmAppKey::OpenPlatformClick);
    connect(m_ok, &QPushButton::clicked, this, &TfrmAppKey::OKClick);
    // Escape rejects a QDialog as 取消 does.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmAppKey::showModal()
{
    const int result = exec();
    AppKeyConfig::rebuildContainerUrl(m_ctx);
    return result;
}

void TfrmAppKey::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show (the window restored) must not overwrite what the user typed.
    if (!event->spontaneous())
        load();
}

void TfrmAppKey::load()
{
    const AppCredentials::AppKeyRow row = AppKeyConfig(m_ctx).load();
    m_check->setChecked(row.use);
    m_appKey->setText(row.appKey);
    m_appSecret->setText(row.appSecret);
    CheckClick();
}

void TfrmAppKey::CheckClick()
{
    m_appKey->setEnabled(m_check->isChecked());
    m_appSecret->setEnabled(m_check->isChecked());
}

void TfrmAppKey::OKClick()
{
    if (m_attempt)
        return;
    setWaiting(true);
    AppKeyConfig(m_ctx).confirm({m_check->isChecked(), m_appKey->text(), m_appSecret->text()}, m_attempt,
                                [this](const AppKeyConfig::Outcome& outcome) {
                                    setWaiting(false);
                                    if (outcome.saved)
                                        accept();
                                    else if (outcome.focus == AppKeyConfig::Field::AppKey)
                                        m_appKey->setFocus(Qt::OtherFocusReason);
                                    else if (outcome.focus == AppKeyConfig::Field::AppSecret)
                                        m_appSecret->setFocus(Qt::OtherFocusReason);
                                });
}

void TfrmAppKey::reject()
{
    // The keychain may take its time: 取消 always closes, and whatever answers later is dropped.
    setWaiting(false);
    QDialog::reject();
}

void TfrmAppKey::setWaiting(bool waiting)
{
    delete m_attempt;
    if (waiting)
        m_attempt = new QObject(this);
    m_ok->setEnabled(!waiting);
}

void TfrmAppKey::OpenPlatformClick()
{
    const QUrl url = AppKeyConfig::openPlatformUrl(m_ctx.endpoints());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
