#include "tools/TfrmTotalForm1.h"

#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "common/TTBAPP.h"
#include "source/AssociationValue.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "tools/StatisticsTools.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmTotalForm1::TfrmTotalForm1(AppContext& ctx, std::function<int()> association, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_association(std::move(association))
{
    setObjectName(u"frmTotalForm1"_s);
    setWindowTitle(u" 关联值检查工具"_s);
    resize(620, 520);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* setting = new QLabel(u"当前唯一值设置:"_s, this);
    setting->setStyleSheet(u"font-weight: bold;"_s);
    head->addWidget(setting);
    m_uniqueCaption = named(new QLabel(this), u"lblUniqid"_s);
    m_uniqueCaption->setStyleSheet(u"font-weight: bold; color: red;"_s);
    head->addWidget(m_uniqueCaption);
    head->addStretch(1);
    layout->addLayout(head);
    layout->addWidget(new QLabel(u"以下是源宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."_s, this));
    m_source = newList(u"_RzListViewSource"_s, m_copySource);
    layout->addWidget(m_source, 1);
    layout->addWidget(new QLabel(u"以下是目标宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."_s, this));
    m_target = newList(u"_RzListViewObject"_s, m_copyTarget);
    layout->addWidget(m_target, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ReportListView* TfrmTotalForm1::newList(const QString& name, QAction*& copy)
{
    auto* model = new ReportListModel({{u"序号"_s, 50}, {u"主商家编码"_s, 140}, {u"唯一值"_s, 260}, {u"个数"_s, 60}},
                                      {false, false}, this);
    auto* view = new ReportListView(model, name, this);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    copy = named(new QAction(this), name + u"_Copy"_s);
    connect(copy, &QAction::triggered, this, [view] {
        const QList<int> selected = view->selectedRowNumbers();
        if (!selected.isEmpty())
            QGuiApplication::clipboard()->setText(
                view->listModel()->row(selected.first()).cells.at(UniquenessCheck::GroupCode));
    });
    view->addAction(copy);
    return view;
}

void TfrmTotalForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        load();
}

void TfrmTotalForm1::load()
{
    const int association = m_association();
    m_uniqueCaption->setText(AssociationValue::caption(association));
    const QString group = UniquenessCheck::groupCaption(association);
    for (ReportListView* view : {m_source, m_target})
        view->listModel()->setHeaderCaption(UniquenessCheck::GroupCode, group);
    m_copySource->setText(UniquenessCheck::copyCaption(association));
    m_copyTarget->setText(UniquenessCheck::copyCaption(association));
    QList<ListRow> source;
    QList<ListRow> target;
    StoreGuard::run(m_ctx.prompt(), [&] {
        source = UniquenessCheck::sourceGroups(m_ctx.store().db(), association);
        target = UniquenessCheck::targetGroups(m_ctx.store().db(), association, m_ctx.app().UserNick);
    });
    m_source->listModel()->setRows(source);
    m_target->listModel()->setRows(target);
}
