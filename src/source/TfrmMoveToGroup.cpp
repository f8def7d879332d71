/*
 * A dialog that lists one list's groups in a combo box and moves a given set of item keys into the
 * chosen group. Each combo entry carries the group's uniqid as data. openFor calls setupFor to
 * refill the combo and keep the list tag and keys, then runs modally. OKClick confirms with the
 * user, writes through ItemListStore under StoreGuard, and accepts only when the write succeeded.
 */
#include "source/TfrmMoveToGroup.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "source/ItemListStore.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "widgets/WidgetUtil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmMoveToGroup::TfrmMoveToGroup(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_groups(named(new QComboBox(this), u"_Groups"_s))
{
    setObjectName(u"frmMoveToGroup"_s);
    setWindowTitle(u"移动到组..."_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"请选择组:"_s, this));
    m_groups->setMinimumWidth(240);
    layout->addWidget(m_groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = named(new QPushButton(u"确定"_s, this), u"_OK"_s);
    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfrmMoveToGroup::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMoveToGroup::setupFor(ListTag listTag, const QList<qint64>& keys)
{
    m_tag = listTag;
    m_keys = keys;
    m_groups->clear();
    // If the read fails, StoreGuard reports it and the combo stays empty.
    StoreGuard::run(m_ctx.prompt(), [&] {
        for (const ItemGroup& group : ItemListStore(m_ctx.store().db(), listTag).groups())
            m_groups->addItem(group.name, group.uniqid);
    });
    // With no groups the index is -1, which OKClick refuses with a warning.
    m_groups->setCurrentIndex(m_groups->count() > 0 ? 0 : -1);
}

bool TfrmMoveToGroup::openFor(ListTag listTag, const QList<qint64>& keys)
{
    setupFor(listTag, keys);
    return exec() == QDialog::Accepted;
}

void TfrmMoveToGroup::OKClick()
{
    if (m_groups->currentIndex() < 0) {
        m_ctx.prompt().warning(u"请选择组."_s);
        return;
    }
    const QString name = m_groups->currentText();
    const QString count = QString::number(m_keys.size());
    if (!m_ctx.prompt().ask(u"确定要将所选的 "_s + count + u" 项移动到组\""_s + name + u"\" 吗?"_s))
        return;
    // The target id is the combo entry's data. A failed write keeps the dialog open, so openFor
    // does not report a move.
    const bool moved = StoreGuard::run(m_ctx.prompt(), [&] {
        ItemListStore(m_ctx.store().db(), m_tag).moveToGroup(m_keys, m_groups->currentData().toLongLong());
    });
    if (!moved)
        return;
    m_ctx.prompt().info(u"完成移动到组,共移动 "_s + count + u" 项，请确认."_s);
    accept();
}
