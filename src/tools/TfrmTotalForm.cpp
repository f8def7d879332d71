#include "tools/TfrmTotalForm.h"

#include "common/AppContext.h"
#include "common/ListExport.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/TTBAPP.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "tools/StatisticsTools.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TfrmTotalForm::TfrmTotalForm(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(u"frmTotalForm"_s);
    setWindowTitle(u"源与目标宝贝检查统计工具"_s);
    setFixedSize(980, 560);
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    layout->addLayout(lists, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"请双击列表项,显示明细"_s, this));
    m_summary = newList(u"_RzListView"_s, 4);
    left->addWidget(m_summary, 1);
    m_only = named(new QCheckBox(u"只显示有个数差异的宝贝"_s, this), u"_chkOnly"_s);
    left->addWidget(m_only);
    lists->addLayout(left, 4);

    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(u"源店铺(对方的店铺):"_s, this));
    m_source = newList(u"_RzListViewSource"_s, 4);
    m_source->setStyleSheet(u"QTreeView { background: #FFFBF0; }"_s);
    middle->addWidget(m_source, 1);
    lists->addLayout(middle, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(u"目标店铺(我的店铺):"_s, this));
    m_target = newList(u"_RzListViewObject"_s, 4);
    QPalette tip = m_target->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    m_target->setPalette(tip);
    right->addWidget(m_target, 1);
    lists->addLayout(right, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = named(new QPushButton(u"取消"_s, this), u"_Cancel"_s);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_only, &QCheckBox::toggled, this, &TfrmTotalForm::buildSummary);
    connect(m_summary, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            showDetails(index.row());
    });

    // The summary's codes replace the clipboard even when they are all empty.
    addCopyItem(m_summary, u"复制主商家编码(&C)    "_s, u"_CopyCode"_s, SourceTargetCheck::SummaryCode,
                EmptyCopy::PutEmpty);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_summary->addAction(separator);
    auto* urls = named(new QAction(u"复制URL链接"_s, this), u"_CopyUrl"_s);
    connect(urls, &QAction::triggered, this, [this] {
        const QList<int> selected = m_summary->selectedRowNumbers();
        if (selected.isEmpty())
            return;
        QStringList codes;
        for (int row : selected)
            codes << m_summary->listModel()->row(row).cells.at(SourceTargetCheck::SummaryCode);
        QStringList pages;
        if (!StoreGuard::run(m_ctx.prompt(), [&] {
                pages = SourceTargetCheck::itemPages(m_ctx.store().db(), codes, m_ctx.endpoints().itemUrl);
            }))
            return;
        QGuiApplication::clipboard()->setText(pages.join(u"\r\n"_s));
    });
    m_summary->addAction(urls);
    for (ReportListView* detail : {m_source, m_target}) {
        const QString prefix = detail->objectName();
        addCopyItem(detail, u"复制 商家编码"_s, prefix + u"_CopyCode"_s, SourceTargetCheck::DetailCode,
                    EmptyCopy::KeepClipboard);
        addCopyItem(detail, u"复制 颜色"_s, prefix + u"_CopyColor"_s, SourceTargetCheck::DetailColor,
                    EmptyCopy::KeepClipboard);
        addCopyItem(detail, u"复制 SKU尺码"_s, prefix + u"_CopySku"_s, SourceTargetCheck::DetailSku,
                    EmptyCopy::KeepClipboard);
    }
}

ReportListView* TfrmTotalForm::newList(const QString& name, int columns)
{
    QList<ListColumn> list{{u"NO"_s, 40}, {u"商家编码"_s, 110}};
    list << (columns == 4 && name == u"_RzListView"_s ? QList<ListColumn>{{u"源:个数"_s, 60}, {u"目标:个数"_s, 60}}
                                                      : QList<ListColumn>{{u"颜色"_s, 80}, {u"SKU尺码"_s, 80}});
    auto* model = new ReportListModel(list, {false, true}, this);
    auto* view = new ReportListView(model, name, this);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->setSortingEnabled(false);
    return view;
}

void TfrmTotalForm::addCopyItem(ReportListView* view, const QString& caption, const QString& name, int column,
                                EmptyCopy empty)
{
    auto* action = named(new QAction(caption, this), name);
    connect(action, &QAction::triggered, this, [view, column, empty] {
        const QList<int> selected = view->selectedRowNumbers();
        if (selected.isEmpty())
            return;
        const QString text = ListExport::columnText(*view->listModel(), selected, column);
        // An empty text would wipe out what the user had on the clipboard.
        if (text.isEmpty() && empty == EmptyCopy::KeepClipboard)
            return;
        QGuiApplication::clipboard()->setText(text);
    });
    view->addAction(action);
}

void TfrmTotalForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        buildSummary();
}

void TfrmTotalForm::buildSummary()
{
    QList<ListRow> rows;
    StoreGuard::run(m_ctx.prompt(), [&] {
        rows = SourceTargetCheck::summary(m_ctx.store().db(), m_ctx.app().UserNick, m_only->isChecked());
    });
    m_summary->listModel()->setRows(rows);
    m_source->listModel()->clear();
    m_target->listModel()->clear();
}

void TfrmTotalForm::showDetails(int row)
{
    const QString code = m_summary->listModel()->row(row).cells.at(SourceTargetCheck::SummaryCode);
    QList<ListRow> source;
    QList<ListRow> target;
    StoreGuard::run(m_ctx.prompt(), [&] {
        source = SourceTargetCheck::sourceDetail(m_ctx.store().db(), code);
        target = SourceTargetCheck::targetDetail(m_ctx.store().db(), code, m_ctx.app().UserNick);
    });
    m_source->listModel()->setRows(source);
    m_target->listModel()->setRows(target);
}
