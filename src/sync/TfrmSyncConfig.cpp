#include "sync/TfrmSyncConfig.h"

#include "common/AppContext.h"
#include "store/TADOMain.h"
#include "sync/SyncSettings.h"
#include "widgets/WidgetUtil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
class MinuteSpinBox : public QSpinBox
{
public:
    static constexpr int ArrowMin = 0;
    static constexpr int ArrowMax = 100;

    explicit MinuteSpinBox(QWidget* parent)
        : QSpinBox(parent)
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
} // namespace

TfrmSyncConfig::TfrmSyncConfig(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_minute(named(new MinuteSpinBox(this), u"_Minute"_s))
    , m_downloadSource(named(new QCheckBox(u"从其他店铺:下载源宝贝库存数据"_s, this), u"_chkDownloadSource"_s))
    , m_uploadObject(named(new QCheckBox(u"上传最新库存数量到目标店铺"_s, this), u"_chkUploadObject"_s))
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

    auto* ok = named(new QPushButton(u"确定"_s, this), u"_OK"_s);
    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    layout->addWidget(itemsGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &TfrmSyncConfig::OKClick);
    // Escape rejects a QDialog as 取消 does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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

void TfrmSyncConfig::load()
{
    const SyncSettings settings = SyncSettings::read(m_ctx.store().params());
    m_minute->setValue(settings.interval);
    m_downloadSource->setChecked(settings.download);
    m_uploadObject->setChecked(settings.upload);
}

void TfrmSyncConfig::OKClick()
{
    // A typed value counts even before the box has lost the focus.
    m_minute->interpretText();
    const SyncSettings settings{m_minute->value(), m_downloadSource->isChecked(), m_uploadObject->isChecked()};
    if (SyncSettings::save(m_ctx.prompt(), m_ctx.store(), settings))
        accept();
}
