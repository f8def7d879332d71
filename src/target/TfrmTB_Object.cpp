#include "target/TfrmTB_Object.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/TTBAPP.h"
#include "common/Timing.h"
#include "common/WorkCoordinator.h"
#include "store/TADOMain.h"
#include "target/DownloadedTargetRows.h"
#include "widgets/BusyPanelPlace.h"
#include "widgets/BusyPanelWidget.h"
#include "widgets/ListIcons.h"
#include "widgets/ListTools.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
const QString Loading = u"读取数据中..."_s;
constexpr int FirstLoadDelayMs = 200;
} // namespace

TfrmTB_Object::TfrmTB_Object(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_busy(new BusyPanel(Loading, false, this))
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), StoreWrites::TargetRows, this))
{
    setObjectName(u"frmTB_Object"_s);
    setWindowTitle(u"目标店铺(我的店铺)已下载数据"_s);
    resize(1000, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = named(new QToolBar(this), u"_ObjectToolbar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* close = named(bar->addAction(u"关闭"_s), u"_Close"_s);
    QAction* refresh = named(bar->addAction(u"刷新"_s), u"_Refresh"_s);
    bar->addSeparator();
    bar->addWidget(new QLabel(u"关键字:"_s, bar));
    m_keyword = named(new QLineEdit(bar), u"_ObjectKeyword"_s);
    bar->addWidget(m_keyword);
    auto* search = named(new QPushButton(u"搜索"_s, bar), u"_Search"_s);
    bar->addWidget(search);
    m_first200 = named(new QCheckBox(u"只显示前200行"_s, bar), u"_chkrows200"_s);
    m_first200->setChecked(true);
    bar->addWidget(m_first200);
    layout->addWidget(bar);

    auto* model = new ReportListModel(DownloadedTargetRows::columns(), {true, true}, this);
    m_view = new ReportListView(model, u"_RzListViewTo"_s, this, ListIcons::fenxiao());
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_view, 1);
    m_total = named(new QLabel(u" 当前显示共 0 项"_s, this), u"_ObjectTotal"_s);
    layout->addWidget(m_total);

    auto* selectAll = named(new QAction(u"全选"_s, this), u"_SelectAll"_s);
    connect(selectAll, &QAction::triggered, m_view, &QAbstractItemView::selectAll);
    m_view->addAction(selectAll);
    ListTools::Config tools;
    tools.copies
        = {{u"复制宝贝名称"_s, 1}, {u"复制主商家编码"_s, 2}, {u"复制颜色"_s, 3},        {u"复制SKU(尺码)"_s, 4},
           {u"复制数量"_s, 5},     {u"复制价格"_s, 6},       {u"复制SKU商家编码"_s, 7}, {u"复制商品数字ID"_s, 8},
           {u"复制SKUID"_s, 9},    {u"复制货号"_s, 12}};
    tools.numIidColumn = DownloadedTargetRows::NumIidColumn;
    tools.copyAddresses = true;
    tools.addressesInCopyMenu = true;
    m_view->addActions((new ListTools(ctx, m_view, tools, this))->actions());

    m_busyWidget = named(new BusyPanelWidget(*m_busy, this), u"_BusyPanel"_s);
    connect(m_busy, &BusyPanel::shown, this, &TfrmTB_Object::placeBusyPanel);

    const auto load = [this] { GetData_TB_Object(m_keyword->text()); };
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(refresh, &QAction::triggered, this, load);
    connect(search, &QPushButton::clicked, this, load);
    connect(m_first200, &QCheckBox::toggled, this, load);
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_busy->setProgressCaption(Loading + u'(' + QString::number(done) + u'/' + QString::number(total) + u')');
    });
    connect(m_fill, &ChunkedFill::finished, this, &TfrmTB_Object::filled);
    connect(m_fill, &ChunkedFill::failed, this, [this](const QString& error) {
        filled({});
        m_ctx.prompt().error(error);
    });
}

void TfrmTB_Object::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window paints before the load starts.
    if (!event->spontaneous())
        m_ctx.timing().singleShot(FirstLoadDelayMs, this, [this] { GetData_TB_Object(m_keyword->text()); });
}

void TfrmTB_Object::GetData_TB_Object(const QString& keyword)
{
    // Asked again while it reads, it starts over with the new keyword; while a job changes the own shop's rows
    // it waits for the job's end (the status bar of the main window says so).
    const bool first200 = m_first200->isChecked();
    m_ctx.coordinator().ask(
        WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, m_fill), WorkCoordinator::Origin::User,
        [this, keyword, first200] {
            m_ctx.coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, m_fill));
            m_busy->show(Loading);
            m_view->listModel()->clear();
            m_fill->start(
                DownloadedTargetRows::query(m_ctx.app().UserNick, keyword, first200).fillSource(m_ctx.store().db()),
                [](const QSqlQuery& record) { return std::optional<ListRow>(DownloadedTargetRows::rowFrom(record)); });
        });
}

void TfrmTB_Object::filled(const QList<ListRow>& rows)
{
    m_view->listModel()->setRows(rows);
    m_total->setText(u" 当前显示共 "_s + QString::number(rows.size()) + u" 项"_s);
    m_busy->hide();
    m_ctx.coordinator().end(m_fill);
}

void TfrmTB_Object::placeBusyPanel()
{
    m_busyWidget->move(busyPanelPlace(size(), m_busyWidget->size()));
}

void TfrmTB_Object::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeBusyPanel();
}
