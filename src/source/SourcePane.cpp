/*
 * Builds and drives the source side of the main window: a toolbar, the SourceArea tab control with
 * its list context menu, three further menu actions, the download job and a chunked fill of the
 * source list. Commands that change the source list run through WorkCoordinator's guarded
 * wrappers. A list load is queued with ask, opened with begin and released with end in either fill
 * outcome. A load reads the checked filter and keyword, shows the busy panel, and ends in
 * sourceListFilled or sourceListFailed. Store totals and the update time are written whenever the
 * list is hidden or shows everything.
 */
#include "source/SourcePane.h"

#include "common/AppContext.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "source/CustomListPage.h"
#include "source/SourceArea.h"
#include "source/SourceDownloadJob.h"
#include "source/SourceList.h"
#include "source/SourceTotals.h"
#include "store/RowDeletion.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "widgets/ListTools.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
const QString Loading = u"读取数据中..."_s;
using Lane = WorkCoordinator::Lane;
}

SourcePane::SourcePane(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(u"_SourcePane"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = buildToolbar();
    layout->addWidget(m_toolbar);
    m_area = new SourceArea(m_ctx, this);
    layout->addWidget(m_area);
    buildListMenu();

    // These actions repeat toolbar commands. ShowSourceClick keeps m_showSourceMenu's text in step
    // with the toolbar button.
    m_configMenu = newAction(u"配置源下载源(&C)..."_s, u"NConfigSource"_s);
    m_downloadMenu = newAction(u"下载源宝贝库存数据(&D)"_s, u"NDownloadSource"_s);
    m_showSourceMenu = newAction(u"显示源宝贝表列表(&V)"_s, u"NShowSource"_s);
    WorkCoordinator& coordinator = m_ctx.coordinator();
    connect(m_configMenu, &QAction::triggered, this,
            coordinator.guarded(WorkCoordinator::window(Lane::ItemList),
                                [this] { emit configListRequested(ListTag::Source); }));
    connect(m_showSourceMenu, &QAction::triggered, this,
            coordinator.guarded(WorkCoordinator::listEdit(Lane::Source, this), [this] { ShowSourceClick(); }));

    // The custom lists load when their tab comes to the front.
    connect(m_area, &QTabWidget::currentChanged, this, [this](int index) {
        // qobject_cast yields null for the first tab, which loads through GetData_TB_Source
        // instead.
        if (auto* page = qobject_cast<CustomListPage*>(m_area->widget(index)))
            page->load(page->keyword());
    });
    connect(m_area->simpleSkuOption(), &QCheckBox::toggled, this, &SourcePane::SimpleSkuClick);
    // A filter choice, a search click and Enter all reload with the trimmed keyword, while the
    // filter itself is read later in fill.
    const auto search = [this] { GetData_TB_Source(m_area->keywordEdit()->text().trimmed()); };
    onChosen(m_area->filterGroup(), this, [search](int) { search(); });
    connect(m_area->searchButton(), &QPushButton::clicked, this, search);
    connect(m_area->keywordEdit(), &QLineEdit::returnPressed, this, search);

    // The fill is tied to the store-write tracker for the source rows, the target rows and the
    // item lists. The NotInTarget filter also reads the target table TB_Object.
    m_fill = new ChunkedFill(m_ctx.timing(), m_ctx.storeWrites(),
                             StoreWrites::SourceRows | StoreWrites::TargetRows | StoreWrites::ItemLists, this);
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        // The caption shows rows read out of rows to read, for example "读取数据中...(200/1000)".
        m_ctx.sourceBusy().setProgressCaption(Loading + u'(' + QString::number(done) + u'/' + QString::number(total)
                                              + u')');
    });
    connect(m_fill, &ChunkedFill::finished, this, &SourcePane::sourceListFilled);
    connect(m_fill, &ChunkedFill::failed, this, &SourcePane::sourceListFailed);

    m_downloadJob = new SourceDownloadJob(m_ctx, this);
    connect(m_downloadMenu, &QAction::triggered, m_downloadJob, [this] { m_downloadJob->start(); });
    // After a completed download, a shown list reloads with no keyword and a hidden one refreshes
    // only its totals. In both cases the target side is asked to refresh.
    connect(m_downloadJob, &TopJob::completed, this, [this] {
        if (isListShown())
            GetData_TB_Source(QString());
        else
            GetTotal_Source();
        emit targetRefreshRequested();
    });
    // The busy panel's cancel button belongs to the download, because fill hides that button for
    // list loads.
    connect(&m_ctx.sourceBusy(), &BusyPanel::cancelRequested, this, &SourcePane::BusyCancelClick);
}

SourcePane::~SourcePane() = default;

QAction* SourcePane::newAction(const QString& caption, const QString& name)
{
    return named(new QAction(caption, this), name);
}

QToolBar* SourcePane::buildToolbar()
{
    auto* bar = named(new QToolBar(u"下载宝贝库存"_s, this), u"_SourceToolbar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);

    WorkCoordinator& coordinator = m_ctx.coordinator();
    m_showSourceButton = newAction(u"显示源宝贝列表"_s, u"_ShowSource"_s);
    bar->addAction(m_showSourceButton);
    // Shown or hidden while it is being filled, the list would not be what the button says.
    connect(m_showSourceButton, &QAction::triggered, this,
            coordinator.guarded(WorkCoordinator::listEdit(Lane::Source, this), [this] { ShowSourceClick(); }));
    bar->addSeparator();
    QAction* config = newAction(u"配置源下载源(对方店铺)"_s, u"_ConfigSource"_s);
    bar->addAction(config);
    connect(config, &QAction::triggered, this, coordinator.guarded(WorkCoordinator::window(Lane::ItemList), [this] {
        emit configListRequested(ListTag::Source);
    }));
    QAction* download = newAction(u"下载源宝贝库存数据"_s, u"_DownloadSource"_s);
    bar->addAction(download);
    connect(download, &QAction::triggered, this, [this] { m_downloadJob->start(); });
    m_refresh = newAction(u"刷新"_s, u"_RefreshSource"_s);
    bar->addAction(m_refresh);
    connect(m_refresh, &QAction::triggered, this, [this] { GetData_TB_Source(QString()); });
    // Refresh starts disabled to match the list, which prepareFirstShow collapses. ShowSourceClick
    // enables refresh only while the list is shown.
    m_refresh->setEnabled(false);
    bar->addSeparator();

    QAction* tools = newAction(u"简易统计工具"_s, u"_SimpleTools"_s);
    auto* toolsMenu = named(new QMenu(this), u"_SimpleToolsMenu"_s);
    QAction* total = newAction(u"源与目标宝贝检查统计工具"_s, u"_ToolTotal"_s);
    QAction* unique = newAction(u"关联值自动检查工具"_s, u"_ToolUnique"_s);
    // The tools only read the store: never held back.
    connect(total, &QAction::triggered, this, &SourcePane::totalToolRequested);
    connect(unique, &QAction::triggered, this, &SourcePane::uniqueToolRequested);
    toolsMenu->addAction(total);
    toolsMenu->addAction(unique);
    tools->setMenu(toolsMenu);
    bar->addAction(tools);
    // InstantPopup opens the menu on any click of the button. widgetForAction can return the
    // button only after addAction has created it.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(tools)))
        button->setPopupMode(QToolButton::InstantPopup);
    QAction* upgrade = newAction(u"在线升级"_s, u"_OnlineUpgrade"_s);
    connect(upgrade, &QAction::triggered, this, &SourcePane::upgradeRequested);
    bar->addAction(upgrade);
    return bar;
}

void SourcePane::buildListMenu()
{
    ReportListView* view = m_area->sourceView();
    // Each entry comes from newAction, so the pane owns it. Added to the view, it becomes a
    // context menu entry because the view uses ActionsContextMenu.
    const auto add = [this](QWidget* to, const QString& caption, const QString& name) {
        QAction* action = newAction(caption, name);
        to->addAction(action);
        return action;
    };
    connect(add(view, u"全选"_s, u"_SourceSelectAll"_s), &QAction::triggered, view, &QTreeView::selectAll);
    // Check marks are not drawn in this list: the two entries stay hidden.
    add(view, u"选中-勾选"_s, u"_SourceCheck"_s)->setVisible(false);
    add(view, u"选中-取消勾选"_s, u"_SourceUncheck"_s)->setVisible(false);
    connect(add(view, u"删除选中项"_s, u"_SourceDelete"_s), &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::listEdit(Lane::Source, this),
                                        [this] { DeleteSourceRowsClick(); }));

    ListTools::Config tools;
    // The numbers are source-list column indexes. Columns 9 (status), 11 (SKU property values) and
    // the untitled 13 get no copy entry.
    tools.copies
        = {{u"复制宝贝名称"_s, 0}, {u"复制商家编码"_s, 1},  {u"复制颜色"_s, 2},        {u"复制SKU"_s, 3},
           {u"复制数量"_s, 4},     {u"复制价格"_s, 5},      {u"复制SKU商家编码"_s, 6}, {u"复制商品数字ID"_s, 7},
           {u"复制SKUID"_s, 8},    {u"复制卖家昵称"_s, 10}, {u"复制货号"_s, 12}};
    tools.saveAs = ListExport::SaveAs{u"sExport"_s, u"完成选中项另存为,请确认"_s};
    // ListTools receives the column that holds the item id, and copyAddresses turns on copying of
    // item addresses.
    tools.numIidColumn = SourceList::NumIidCell;
    tools.copyAddresses = true;
    // ListTools is parented to the pane, and its actions are appended after the entries above.
    view->addActions((new ListTools(m_ctx, view, tools, this))->actions());

    QAction* statistics = newAction(u"简易统计工具"_s, u"_SourceTools"_s);
    auto* toolsMenu = named(new QMenu(this), u"_SourceToolsMenu"_s);
    connect(add(toolsMenu, u"商家编码计数对比工具"_s, u"_SourceToolTotal"_s), &QAction::triggered, this,
            &SourcePane::totalToolRequested);
    connect(add(toolsMenu, u"关联值自动检查工具"_s, u"_SourceToolUnique"_s), &QAction::triggered, this,
            &SourcePane::uniqueToolRequested);
    statistics->setMenu(toolsMenu);
    view->addAction(statistics);

    QAction* advanced = newAction(u"高级功能"_s, u"_SourceAdvanced"_s);
    auto* advancedMenu = named(new QMenu(this), u"_SourceAdvancedMenu"_s);
    connect(add(advancedMenu, u"清空源店铺所有已下载的数据"_s, u"_SourceClearAll"_s), &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::listEdit(Lane::Source, this), [this] { ClearSourceClick(); }));
    advanced->setMenu(advancedMenu);
    view->addAction(advanced);
}

bool SourcePane::isListShown() const
{
    return m_area->isListShown();
}

void SourcePane::setControlsEnabled(bool enabled)
{
    m_toolbar->setEnabled(enabled);
    m_area->setEnabled(enabled);
}

void SourcePane::prepareFirstShow()
{
    const Params& params = m_ctx.store().params();
    // The list starts collapsed on the first tab, which matches the disabled refresh action and
    // the "显示" captions.
    m_area->setListShown(false);
    m_area->setCurrentIndex(0);
    // The box is checked only when the stored value is "1". Any other stored value leaves it
    // unchecked.
    params.EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s);
    // Showing the stored setting is not a change of it.
    const QSignalBlocker restoring(m_area->simpleSkuOption());
    m_area->simpleSkuOption()->setChecked(params.GetParam(ParamNo::SimpleSku) == u"1"_s);
}

void SourcePane::firstLoad()
{
    // The totals also write the update time, which the list shows when it is hidden.
    if (isListShown())
        GetData_TB_Source(QString());
    GetTotal_Source();
}

// Toggles the list. Both captions and the refresh action follow the new state. Showing reloads
// with the current keyword, and hiding keeps the model's rows and only rewrites the totals.
void SourcePane::ShowSourceClick()
{
    const bool show = !isListShown();
    m_area->setListShown(show);
    const QString caption = show ? u"隐藏源宝贝列表"_s : u"显示源宝贝列表"_s;
    m_showSourceButton->setText(caption);
    m_showSourceMenu->setText(caption);
    m_refresh->setEnabled(show);
    if (show)
        GetData_TB_Source(m_area->keywordEdit()->text().trimmed());
    else
        GetTotal_Source();
}

void SourcePane::BusyCancelClick()
{
    // A request on its way is not aborted: its answer is still processed, and the job sends nothing more.
    m_downloadJob->cancel();
    // The panel is hidden at once instead of waiting for the job. Then, as after a completed
    // download, a shown list reloads without a keyword and the target side is asked to refresh.
    m_ctx.sourceBusy().hide();
    if (isListShown())
        GetData_TB_Source(QString());
    emit targetRefreshRequested();
}

void SourcePane::SimpleSkuClick(bool checked)
{
    // The download reads the stored setting: a box that could not be stored goes back.
    if (!StoreGuard::run(m_ctx.prompt(),
                         [&] { m_ctx.store().params().storeParam(ParamNo::SimpleSku, checked ? u"1"_s : u"0"_s); })) {
        // The blocker keeps the revert from emitting toggled, which would call this slot and store
        // the value again.
        const QSignalBlocker goingBack(m_area->simpleSkuOption());
        m_area->simpleSkuOption()->setChecked(!checked);
    }
}

void SourcePane::GetData_TB_Source(const QString& keyword)
{
    // The newest fill wins; the download and other lists of this side are waited for.
    m_ctx.coordinator().ask(WorkCoordinator::listLoad(Lane::Source, m_fill), WorkCoordinator::Origin::User,
                            [this, keyword] { fill(keyword); });
}

void SourcePane::fill(const QString& keyword)
{
    // begin marks this load as running in the Source lane. Only sourceListFilled and
    // sourceListFailed call end, so every path of the fill must reach one of them.
    m_ctx.coordinator().begin(WorkCoordinator::listLoad(Lane::Source, m_fill));
    // List loads offer no cancel, and the panel's cancel button is tied to the download.
    m_ctx.sourceBusy().setCancelVisible(false);
    m_ctx.sourceBusy().show(Loading);
    // The checked button id is cast to SourceList::Filter, which relies on the ids 0 to 3.
    // m_association picks the key that the NotInTarget filter compares.
    const SourceList::Query query
        = SourceList::buildQuery(SourceList::Filter(m_area->filter()), m_association, keyword);
    m_fill->start(query.fillSource(m_ctx.store().db()), &SourceList::rowFrom);
}

void SourcePane::sourceListFilled(const QList<ListRow>& rows)
{
    m_area->sourceModel()->setRows(rows);
    // The update time is read from the store at this point, so it carries the stamp of a download
    // that has just finished.
    m_area->updateLabel()->setText(u"源宝贝库存更新时间:"_s
                                   + m_ctx.store().params().GetParam(ParamNo::SourceUpdateTime));
    m_ctx.sourceBusy().hide();
    setTotalsText(u" 当前显示共 "_s + QString::number(rows.size()) + u" 项"_s);
    // With the All filter, GetTotal_Source then replaces both the shown-row count and the update
    // label with the whole-table totals and the shorter caption.
    if (isListShown() && m_area->filter() == SourceList::All)
        GetTotal_Source();
    // The lane is released only after the rows and labels are in place, so a load queued with ask
    // starts after this one is complete.
    m_ctx.coordinator().end(m_fill);
}

void SourcePane::sourceListFailed(const QString& error)
{
    m_ctx.sourceBusy().hide();
    // The panel is hidden and the lane released before the error is shown.
    m_ctx.coordinator().end(m_fill);
    m_ctx.prompt().error(error);
}

void SourcePane::DeleteSourceRowsClick()
{
    ReportListView* view = m_area->sourceView();
    ReportListModel* model = m_area->sourceModel();
    using RowDeletion::Outcome;
    switch (RowDeletion::deleteAsked(m_ctx.prompt(), m_ctx.store().db(), RowDeletion::Table::Source,
                                     {SourceList::CodeCell, SourceList::TitleCell}, *model,
                                     view->selectedRowNumbers())) {
    case Outcome::NothingSelected:
        // With nothing selected, focus goes back to the list.
        view->setFocus();
        break;
    case Outcome::Kept:
        break;
    case Outcome::Deleted:
        // The total is recounted from the model after RowDeletion has worked on it, so it reflects
        // the rows still listed.
        setTotalsText(u" 当前显示共 "_s + QString::number(model->rowCount()) + u" 项"_s);
        break;
    }
}

void SourcePane::ClearSourceClick()
{
    if (!SourceList::clearAllAsked(m_ctx.prompt(), m_ctx.store().db()))
        return;
    // The model is cleared only after the store rows are gone, so a declined or failed clear
    // leaves the list as it was.
    m_area->sourceModel()->clear();
    setTotalsText(u" 当前显示共 0 项"_s);
}

void SourcePane::GetTotal_Source()
{
    // The whole-table totals from SourceTotals replace the shown-row count. Unlike
    // sourceListFilled, this caption lacks the stock prefix.
    setTotalsText(SourceTotals::text(m_ctx.store().db()));
    m_area->updateLabel()->setText(u"更新时间:"_s + m_ctx.store().params().GetParam(ParamNo::SourceUpdateTime));
}

void SourcePane::setTotalsText(const QString& text)
{
    m_area->totalsLabel()->setText(text);
}
