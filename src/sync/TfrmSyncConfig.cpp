#include "sync/TfrmSyncConfig.h"

#include "common/AppContext.h"
#include "store/TADOMain.h"
#include "sync/NoticeSender.h"
#include "sync/SyncSettings.h"
#include "widgets/NumberSpinBoxes.h"
#include "widgets/WidgetUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
// The arrow buttons stay within 0 to 100 minutes; a typed value is taken as it is (0 or less: the plan
// never runs).
class MinuteSpinBox : public WholeSpinBox
{
public:
    static constexpr int ArrowMin = 0;
    static constexpr int ArrowMax = 100;

    explicit MinuteSpinBox(QWidget* parent)
        : WholeSpinBox(parent)
    {
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    void stepBy(int steps) override
    {
        const qint64 stepped = qint64(value()) + steps;
        setValue(int(std::clamp<qint64>(stepped, ArrowMin, ArrowMax)));
        selectAll();
    }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < ArrowMax)
            enabled |= StepUpEnabled;
        if (value() > ArrowMin)
            enabled |= StepDownEnabled;
        return enabled;
    }
};

// The receivers in the order of their setting's numbers, with an example of each one's address.
struct NoticeChoice
{
    NoticeKind kind;
    QString text;
    QString example;
};

const QList<NoticeChoice>& noticeChoices()
{
    static const QList<NoticeChoice> choices = {
        {NoticeKind::None, u"不发送通知"_s, QString()},
        {NoticeKind::DingTalk, u"钉钉群机器人"_s, u"https://oapi.dingtalk.com/robot/send?access_token=..."_s},
        {NoticeKind::WeCom, u"企业微信群机器人"_s, u"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=..."_s},
        {NoticeKind::Feishu, u"飞书群机器人"_s, u"https://open.feishu.cn/open-apis/bot/v2/hook/..."_s},
        {NoticeKind::Json, u"其他地址(JSON POST)"_s, u"https://..."_s},
    };
    return choices;
}
} // namespace

TfrmSyncConfig::TfrmSyncConfig(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_notices(ctx)
    , m_sender(new NoticeSender(ctx, this))
    , m_minute(named(new MinuteSpinBox(this), u"_Minute"_s))
    , m_downloadSource(named(new QCheckBox(u"从其他店铺:下载源宝贝库存数据"_s, this), u"_chkDownloadSource"_s))
    , m_uploadObject(named(new QCheckBox(u"上传最新库存数量到目标店铺"_s, this), u"_chkUploadObject"_s))
    , m_noticeKind(named(new QComboBox(this), u"_NoticeKind"_s))
    , m_noticeAddress(named(new QLineEdit(this), u"_NoticeAddress"_s))
    , m_noticeSecret(named(new QLineEdit(this), u"_NoticeSecret"_s))
    , m_noticeDaily(named(new QCheckBox(u"每天发送一次汇总"_s, this), u"_NoticeDaily"_s))
    , m_noticeTest(named(new QPushButton(u"发送测试通知"_s, this), u"_NoticeTest"_s))
    , m_ok(named(new QPushButton(u"确定"_s, this), u"_OK"_s))
{
    setObjectName(u"frmSyncConfig"_s);
    setWindowTitle(u"设置同步计划"_s);
    m_minute->setValue(1);
    m_minute->setMinimumWidth(80);
    m_downloadSource->setChecked(true);
    m_uploadObject->setChecked(true);

    auto* timeGroup = named(new QGroupBox(u"设置同步时间及频率"_s, this), u"_GroupTime"_s);
    auto* timeRow = new QHBoxLayout(timeGroup);
    timeRow->addWidget(new QLabel(u"每隔"_s, timeGroup));
    timeRow->addWidget(m_minute);
    timeRow->addWidget(new QLabel(u"分钟,同步一次"_s, timeGroup));
    timeRow->addStretch(1);

    auto* itemsGroup = named(new QGroupBox(u"选择同步项"_s, this), u"_GroupItems"_s);
    auto* items = new QVBoxLayout(itemsGroup);
    items->addWidget(m_downloadSource);
    items->addWidget(m_uploadObject);

    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    layout->addWidget(itemsGroup);
    layout->addWidget(buildGuardGroup());
    layout->addWidget(buildNoticeGroup());
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &TfrmSyncConfig::OKClick);
    // Escape rejects a QDialog as 取消 does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmSyncConfig::buildNoticeGroup()
{
    auto* group = named(new QGroupBox(u"同步通知"_s, this), u"_GroupNotice"_s);
    for (const NoticeChoice& choice : noticeChoices())
        m_noticeKind->addItem(choice.text, static_cast<int>(choice.kind));
    m_noticeAddress->setMinimumWidth(360);
    m_noticeAddress->setClearButtonEnabled(true);
    m_noticeSecret->setEchoMode(QLineEdit::Password);
    m_noticeSecret->setPlaceholderText(u"SEC..."_s);
    m_noticeTest->setAutoDefault(false);

    m_noticeForm = new QFormLayout(group);
    m_noticeForm->addRow(u"通知方式"_s, m_noticeKind);
    m_noticeForm->addRow(u"通知地址"_s, m_noticeAddress);
    m_noticeForm->addRow(u"加签密钥(可选)"_s, m_noticeSecret);
    auto* last = new QHBoxLayout;
    last->addWidget(m_noticeDaily);
    last->addStretch(1);
    last->addWidget(m_noticeTest);
    m_noticeForm->addRow(last);

    connect(m_noticeKind, &QComboBox::currentIndexChanged, this, &TfrmSyncConfig::noticeKindChosen);
    connect(m_noticeTest, &QPushButton::clicked, this, &TfrmSyncConfig::NoticeTestClick);
    noticeKindChosen();
    return group;
}

int TfrmSyncConfig::showModal()
{
    return exec();
}

void TfrmSyncConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show (the window restored) must not overwrite what the user chose.
    if (!event->spontaneous())
        load();
}

void TfrmSyncConfig::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        delete m_showing;
}

QWidget* TfrmSyncConfig::buildGuardGroup()
{
    auto* group = named(new QGroupBox(u"防止大批量修改"_s, this), u"_GroupGuard"_s);
    m_guardZero = named(new WholeSpinBox(group), u"_GuardZero"_s);
    m_guardChange = named(new WholeSpinBox(group), u"_GuardChange"_s);
    for (QSpinBox* box : {m_guardZero, m_guardChange}) {
        box->setRange(0, 100);
        box->setSuffix(u"%"_s);
    }
    auto* rows = new QGridLayout(group);
    rows->addWidget(new QLabel(u"现有库存的SKU中,达到"_s, group), 0, 0);
    rows->addWidget(m_guardZero, 0, 1);
    rows->addWidget(new QLabel(u"将变为0时(且至少10个),暂停自动上传"_s, group), 0, 2);
    rows->addWidget(new QLabel(u"已关联的SKU中,超过"_s, group), 1, 0);
    rows->addWidget(m_guardChange, 1, 1);
    rows->addWidget(new QLabel(u"的库存将改变时,暂停自动上传"_s, group), 1, 2);
    auto* note = new QLabel(u"填0表示不检查.暂停后请核对源店铺,再手动\"上传最新库存到目标店铺\"."_s, group);
    note->setWordWrap(true);
    rows->addWidget(note, 2, 0, 1, 3);
    return group;
}

void TfrmSyncConfig::load()
{
    const SyncSettings settings = SyncSettings::read(m_ctx.store().params());
    m_minute->setValue(settings.interval);
    m_downloadSource->setChecked(settings.download);
    m_uploadObject->setChecked(settings.upload);
    m_guardZero->setValue(settings.guardZeroPercent);
    m_guardChange->setValue(settings.guardChangePercent);

    delete m_showing;
    m_showing = new QObject(this);
    m_testing = false;
    m_ok->setEnabled(true);
    m_reading = true;
    showNotices(m_notices.load());
    m_notices.readKept(m_showing, [this](const NoticeConfig::Fields& fields) {
        m_reading = false;
        showNotices(fields);
    });
}

void TfrmSyncConfig::showNotices(const NoticeConfig::Fields& fields)
{
    m_noticeKind->setCurrentIndex(m_noticeKind->findData(static_cast<int>(fields.kind)));
    m_noticeAddress->setText(fields.address);
    // The start of an address says where it goes; its end is a long token.
    m_noticeAddress->setCursorPosition(0);
    m_noticeSecret->setText(fields.secret);
    m_noticeDaily->setChecked(fields.dailySummary);
    noticeKindChosen();
}

NoticeConfig::Fields TfrmSyncConfig::typedNotices() const
{
    return {static_cast<NoticeKind>(m_noticeKind->currentData().toInt()), m_noticeAddress->text(),
            m_noticeSecret->text(), m_noticeDaily->isChecked()};
}

void TfrmSyncConfig::noticeKindChosen()
{
    const int index = std::max(0, m_noticeKind->currentIndex());
    const NoticeKind kind = noticeChoices().at(index).kind;
    const bool chosen = kind != NoticeKind::None;
    // The kept address and secret show once read; until then the fields wait for them.
    m_noticeAddress->setEnabled(chosen && !m_reading);
    m_noticeAddress->setPlaceholderText(noticeChoices().at(index).example);
    m_noticeSecret->setEnabled(chosen && !m_reading);
    m_noticeForm->setRowVisible(m_noticeSecret, NoticeTarget::takesSecret(kind));
    m_noticeDaily->setEnabled(chosen);
    m_noticeTest->setEnabled(chosen && !m_reading && !m_testing);
}

void TfrmSyncConfig::focusField(NoticeConfig::Field field)
{
    QLineEdit* edit = field == NoticeConfig::Field::Address ? m_noticeAddress
        : field == NoticeConfig::Field::Secret              ? m_noticeSecret
                                                            : nullptr;
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
}

void TfrmSyncConfig::OKClick()
{
    // A number typed that the box could not read is said, never replaced by the last value.
    const QString refusal = NumberBoxes::refusalWithin(this);
    if (!refusal.isEmpty()) {
        m_ctx.prompt().warning(refusal);
        return;
    }
    // A typed value counts even before the box has lost the focus.
    m_minute->interpretText();
    m_guardZero->interpretText();
    m_guardChange->interpretText();
    const SyncSettings settings{m_minute->value(), m_downloadSource->isChecked(), m_uploadObject->isChecked(),
                                m_guardZero->value(), m_guardChange->value()};
    // No second save while the keychain takes the first one's secrets.
    m_ok->setEnabled(false);
    m_notices.confirm(settings, typedNotices(), m_showing, [this](const NoticeConfig::Outcome& outcome) {
        m_ok->setEnabled(true);
        if (outcome.saved)
            accept();
        else
            focusField(outcome.focus);
    });
}

void TfrmSyncConfig::NoticeTestClick()
{
    m_testing = true;
    noticeKindChosen();
    m_notices.test(*m_sender, typedNotices(), m_showing, [this] {
        m_testing = false;
        noticeKindChosen();
    });
}
