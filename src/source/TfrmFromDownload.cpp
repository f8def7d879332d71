/*
 * Builds the item-list window and drives it. The constructor lays out the toolbar, filter bar,
 * list view, bottom bar and status bar, and wires the busy panel, the on-sale download and the
 * ChunkedFill. Each opening goes through setupForList, which fits captions and visible commands to
 * the list and then reloads groups, total and rows. A reload asks the coordinator for the
 * item-list lane. fillList then disables the controls, shows the busy panel and starts the fill,
 * whose finished or failed signal ends in endFill, which restores the controls and releases the
 * lane. Editing commands are wrapped by edit, and several report back through apply with what to
 * refresh.
 */
#include "source/TfrmFromDownload.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "source/GroupFilterBox.h"
#include "source/OnsaleDownloadJob.h"
#include "source/TfrmFormAddURL.h"
#include "source/TfrmMoveToGroup.h"
#include "store/TADOMain.h"
#include "widgets/BusyPanelPlace.h"
#include "widgets/BusyPanelWidget.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {

using Presenter = ItemListPresenter;

// The six list columns as caption and starting width in pixels, in display order.
QList<ListColumn> listColumns()
{
    return {
        {u"主商家编码"_s, 110},        {u"宝贝数字ID"_s, 110}, {u"宝贝名称"_s, 260},
        {u"宝贝链接地址(URL)"_s, 260}, {u"宝贝状态"_s, 70},    {u"卖家昵称"_s, 100},
    };
}

// Busy-panel caption for a reload; the fill's progress appends done/total to it, so 300 of 1200
// rows shows this caption followed by 300/1200.
const QString LoadingCaption = u"读取数据中..."_s;

} // namespace

// Members are initialised in declaration order, so m_busy exists before m_onsaleDownload takes it
// by reference. The helpers are parented to the window and are deleted with it. The default URL
// opener hands the address to the desktop's handler until setUrlOpener replaces it.
TfrmFromDownload::TfrmFromDownload(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_presenter(ctx)
    , m_busy(new BusyPanel(LoadingCaption, false, this))
    , m_onsaleDownload(new OnsaleDownloadJob(ctx, *m_busy, this))
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), StoreWrites::ItemLists, this))
    , m_urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"frmFromDownload"_s);
    resize(900, 560);
    // The list shows what the download stored, also when the window was closed meanwhile.
    connect(m_onsaleDownload, &TopJob::completed, this, &TfrmFromDownload::GetDataList);
    // Cancel on the busy panel reaches only the on-sale download; fillList hides the cancel button
    // while a reload uses the panel.
    connect(m_busy, &BusyPanel::cancelRequested, m_onsaleDownload, &TopJob::cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);

    m_toolbar = buildToolbar();
    layout->addWidget(m_toolbar);
    m_filterBar = buildFilterBar();
    layout->addWidget(m_filterBar);

    // The row colours are switched on for the source list only, at each opening.
    m_model = new ReportListModel(listColumns(), {true, true}, this);
    m_view = new ReportListView(m_model, u"_RzListViewURL"_s, this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view, 1);

    m_bottomBar = buildBottomBar();
    layout->addWidget(m_bottomBar);

    auto* status = named(new QStatusBar(this), u"_StatusBar"_s);
    status->setSizeGripEnabled(false);
    // The total label takes the whole status bar width (stretch 1) and is rewritten by GetTotal
    // after every fill.
    m_total = named(new QLabel(status), u"_Total"_s);
    status->addWidget(m_total, 1);
    layout->addWidget(status);

    // Built after m_view exists, because the select-all entry connects to the view.
    buildContextMenu();

    // The busy overlay is a plain child widget; it is moved into place each time the panel is
    // shown and on every resize.
    m_busyWidget = named(new BusyPanelWidget(*m_busy, this), u"_BusyPanel"_s);
    connect(m_busy, &BusyPanel::shown, this, &TfrmFromDownload::placeBusyPanel);

    // Progress replaces the caption on each slice, e.g. 600 done of 1200 gives the loading caption
    // plus 600/1200.
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_busy->setProgressCaption(LoadingCaption + QString::number(done) + u'/' + QString::number(total));
    });
    connect(m_fill, &ChunkedFill::finished, this, &TfrmFromDownload::listFilled);
    connect(m_fill, &ChunkedFill::failed, this, &TfrmFromDownload::listFailed);
    // The request position is in viewport coordinates, so it is mapped to the screen before the
    // menu pops up.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

TfrmFromDownload::~TfrmFromDownload() = default;

// Creates an action owned by the window, names it, adds it to the given toolbar or menu, and
// returns it for connecting.
QAction* TfrmFromDownload::newAction(QWidget* to, const QString& caption, const QString& name)
{
    auto* action = named(new QAction(caption, this), name);
    to->addAction(action);
    return action;
}

QToolBar* TfrmFromDownload::buildToolbar()
{
    auto* bar = named(new QToolBar(this), u"_ToolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_searchAdd = newAction(bar, u"搜索添加宝贝链接(源店铺)"_s, u"_SearchAdd"_s);
    m_downloadOnsale = newAction(bar, u"下载当前店铺销售中列表"_s, u"_DownloadOnsale"_s);
    bar->addSeparator();

    auto* groups = named(new QAction(u"分组管理"_s, this), u"_GroupAdmin"_s);
    auto* groupMenu = named(new QMenu(this), u"_GroupAdminMenu"_s);
    QAction* create = newAction(groupMenu, u"新建分组"_s, u"_NewGroup"_s);
    QAction* rename = newAction(groupMenu, u"修改组名"_s, u"_RenameGroup"_s);
    QAction* remove = newAction(groupMenu, u"删除分组"_s, u"_DeleteGroup"_s);
    groups->setMenu(groupMenu);
    bar->addAction(groups);
    // widgetForAction finds the button only after addAction, so this must follow it. InstantPopup
    // opens the group menu on a single click.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(groups)))
        button->setPopupMode(QToolButton::InstantPopup);

    connect(m_searchAdd, &QAction::triggered, this, &TfrmFromDownload::SearchAddClick);
    // The download fills the groups currently checked in the filter box.
    connect(m_downloadOnsale, &QAction::triggered, this,
            [this] { m_onsaleDownload->DownloadOnsale(m_groupFilter->checkedNames()); });
    connect(create, &QAction::triggered, this, &TfrmFromDownload::NewGroupClick);
    // Edits of the lists and groups hold the window's lane: none runs under its own on-sale download, which
    // fills the groups it names.
    connect(rename, &QAction::triggered, this,
            edit([this] { apply(m_presenter.renameGroup(m_groupFilter->checkedNames())); }));
    connect(remove, &QAction::triggered, this,
            edit([this] { apply(m_presenter.deleteGroups(m_groupFilter->checkedNames())); }));
    return bar;
}

QWidget* TfrmFromDownload::buildFilterBar()
{
    auto* bar = named(new QWidget(this), u"_FilterBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    m_checkAll = named(new QCheckBox(u"宝贝列表(全部勾选/不勾选)"_s, bar), u"_CheckAll"_s);
    row->addWidget(m_checkAll);
    row->addStretch(1);
    row->addWidget(new QLabel(u"筛选:  组:"_s, bar));
    m_groupFilter = new GroupFilterBox(u"_GroupFilter"_s, bar);
    row->addWidget(m_groupFilter, 1);
    row->addWidget(new QLabel(u"关键字:"_s, bar));
    m_keyword = named(new QLineEdit(bar), u"_Keyword"_s);
    row->addWidget(m_keyword, 1);
    auto* search = named(new QPushButton(u"搜索"_s, bar), u"_Search"_s);
    // Auto-default is off for the dialog's buttons, so no button becomes the default. Return in
    // the keyword field then only emits returnPressed, which reloads.
    search->setAutoDefault(false);
    row->addWidget(search);

    connect(m_checkAll, &QCheckBox::toggled, this, &TfrmFromDownload::CheckAllClick);
    // Each change of checked groups is saved at once. Checking alone does not reload; the list
    // reloads on Search, Return or the bottom checkbox.
    connect(m_groupFilter, &GroupFilterBox::checksChanged, this,
            [this] { m_presenter.saveSelection(m_groupFilter->checkedNames()); });
    connect(m_keyword, &QLineEdit::returnPressed, this, &TfrmFromDownload::GetDataList);
    connect(search, &QPushButton::clicked, this, &TfrmFromDownload::GetDataList);
    return bar;
}

QWidget* TfrmFromDownload::buildBottomBar()
{
    auto* bar = named(new QWidget(this), u"_BottomBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    // Its caption is set per list by setupForList.
    m_lacksFilter = named(new QCheckBox(bar), u"_LacksFilter"_s);
    row->addWidget(m_lacksFilter);
    row->addStretch(1);
    auto* save = named(new QPushButton(u"保存配置"_s, bar), u"_SaveConfig"_s);
    auto* cancel = named(new QPushButton(u"取消"_s, bar), u"_Cancel"_s);
    for (QPushButton* button : {save, cancel}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    // Toggling reloads. setupForList resets it under a signal blocker so that the reset does not
    // start a second reload.
    connect(m_lacksFilter, &QCheckBox::toggled, this, &TfrmFromDownload::GetDataList);
    connect(save, &QPushButton::clicked, this, &TfrmFromDownload::SaveConfigClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void TfrmFromDownload::buildContextMenu()
{
    m_popup = named(new QMenu(this), u"_PopupMenu"_s);
    connect(newAction(m_popup, u"全选(&A)"_s, u"_SelectAll"_s), &QAction::triggered, m_view, &QTreeView::selectAll);
    connect(newAction(m_popup, u"选中-勾选 "_s, u"_CheckSelected"_s), &QAction::triggered, this,
            [this] { CheckSelectedClick(true); });
    connect(newAction(m_popup, u"选中-取消勾选"_s, u"_UncheckSelected"_s), &QAction::triggered, this,
            [this] { CheckSelectedClick(false); });
    m_popup->addSeparator();
    connect(newAction(m_popup, u"删除选中项"_s, u"_DeleteSelected"_s), &QAction::triggered, this,
            edit([this] { apply(m_presenter.deleteSelected(selectedRows())); }));
    connect(newAction(m_popup, u"清除商家编码"_s, u"_ClearCode"_s), &QAction::triggered, this,
            edit([this] { apply(m_presenter.clearCodes(selectedRows())); }));
    m_setCodeEmpty = newAction(m_popup, u"选中商家编码设为空"_s, u"_SetCodeEmpty"_s);
    connect(m_setCodeEmpty, &QAction::triggered, this,
            edit([this] { apply(m_presenter.setCodesEmpty(selectedRows())); }));
    m_popup->addSeparator();

    QMenu* copy = named(m_popup->addMenu(u"复制文本"_s), u"_CopyMenu"_s);
    const QList<std::tuple<QString, QString, int>> copies = {
        {u"复制商家编码"_s, u"_CopyCode"_s, Presenter::CodeColumn},
        {u"复制宝贝数字ID"_s, u"_CopyNumIid"_s, Presenter::NumIidColumn},
        {u"复制宝贝名称"_s, u"_CopyTitle"_s, Presenter::TitleColumn},
        {u"复制宝贝链接地址(URL)"_s, u"_CopyUrl"_s, Presenter::UrlColumn},
    };
    // The column is copied into a plain int so each lambda captures a value of its own.
    for (const auto& [caption, name, column] : copies) {
        const int c = column;
        connect(newAction(copy, caption, name), &QAction::triggered, this, [this, c] { CopyClick(c); });
    }
    connect(newAction(m_popup, u"选中项另存为..."_s, u"_SaveAs"_s), &QAction::triggered, this,
            [this] { m_presenter.saveAs(selectedRows()); });
    m_popup->addSeparator();
    // These two are wrapped in edit but update the view themselves instead of going through apply.
    connect(newAction(m_popup, u"移动到组..."_s, u"_MoveToGroup"_s), &QAction::triggered, this,
            edit([this] { MoveToGroupClick(); }));
    connect(newAction(m_popup, u"自定义商家编码"_s, u"_CustomCode"_s), &QAction::triggered, this,
            edit([this] { CustomCodeClick(); }));
    m_generateCodes = newAction(m_popup, u"选中项-批量生成主商家编码"_s, u"_GenerateCodes"_s);
    connect(m_generateCodes, &QAction::triggered, this,
            edit([this] { apply(m_presenter.generateCodes(selectedRows())); }));
    m_codesFromTitles = newAction(m_popup, u"选中项-与源标题关联生成自定义商家编码"_s, u"_CodesFromTitles"_s);
    connect(m_codesFromTitles, &QAction::triggered, this,
            edit([this] { apply(m_presenter.codesFromTitles(selectedRows())); }));
    m_popup->addSeparator();
    connect(newAction(m_popup, u"打开所选项网页地址"_s, u"_OpenPage"_s), &QAction::triggered, this,
            &TfrmFromDownload::OpenPageClick);
}

// setupForList runs before exec, so the window opens already loading; exec blocks until the window
// closes.
void TfrmFromDownload::openForList(ListTag list, const QString& caption, bool loggedIn)
{
    setupForList(list, caption, loggedIn);
    exec();
}

void TfrmFromDownload::setupForList(ListTag list, const QString& caption, bool loggedIn)
{
    m_presenter.setList(list);
    const ItemListPresenter::ListTexts texts = ItemListPresenter::textsFor(list);
    m_model->setRowColours(list == ListTag::Source);
    setWindowTitle(caption);

    {
        // Reset for the new list, which is loaded once below.
        const QSignalBlocker resetting(m_lacksFilter);
        m_lacksFilter->setChecked(false);
    }
    m_lacksFilter->setText(texts.lacksFilter);
    m_searchAdd->setText(texts.searchAdd);
    // The download is shown only when the list's texts allow it, and enabled only when the user is
    // also logged in. For example, it is shown but greyed out when logged out.
    m_setCodeEmpty->setVisible(texts.setCodeEmpty);
    m_generateCodes->setVisible(texts.generateCodes);
    m_codesFromTitles->setVisible(texts.codesFromTitles);
    m_downloadOnsale->setVisible(texts.onsaleDownload);
    m_downloadOnsale->setEnabled(texts.onsaleDownload && loggedIn);

    // Emptied before the reload, so that a keyword left from the last opening does not filter it.
    m_keyword->clear();
    // Groups are loaded first, so the filter the reload reads already carries the saved group
    // checks.
    GetGroupList();
    GetTotal();
    GetDataList();
}

// Checked group names, keyword text and the lacks flag, read from the widgets at the moment the
// fill starts.
ItemListFilter TfrmFromDownload::currentFilter() const
{
    return {m_groupFilter->checkedNames(), m_keyword->text(), m_lacksFilter->isChecked()};
}

void TfrmFromDownload::GetDataList()
{
    // The newest reload wins; one asked while the on-sale download runs waits for it.
    m_ctx.coordinator().ask(WorkCoordinator::listLoad(WorkCoordinator::Lane::ItemList, m_fill),
                            WorkCoordinator::Origin::User, [this] { fillList(); });
}

// begin marks this fill's load as running in the lane. endFill's end(m_fill) releases it, after
// success and failure alike.
void TfrmFromDownload::fillList()
{
    m_ctx.coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::ItemList, m_fill));
    enableControls(false);
    // The busy panel's cancel is wired to the on-sale download, so it is hidden while a reload
    // owns the panel.
    m_busy->setCancelVisible(false);
    m_busy->show(LoadingCaption);
    // The model is emptied before the fill starts, so the view stays empty until listFilled sets
    // all rows at once.
    m_model->clear();
    const ListQuery query = m_presenter.store().rowsQuery(currentFilter());
    // Applied by the fill to each query row: key is the row's uniqid, checked its stored check
    // mark, cells the displayed texts.
    m_fill->start(query.fillSource(m_ctx.store().db()), [](const QSqlQuery& q) {
        const ItemListRow row = ItemListStore::readRow(q);
        ListRow r;
        r.cells = ItemListStore::cellsOf(row);
        r.key = row.uniqid;
        r.checked = row.checked;
        return r;
    });
}

void TfrmFromDownload::listFilled(const QList<ListRow>& rows)
{
    m_model->setRows(rows);
    endFill();
}

void TfrmFromDownload::listFailed(const QString& error)
{
    // Controls and lane are released before the error prompt, so they are not held while the
    // message shows.
    endFill();
    m_ctx.prompt().error(error);
}

// The total is recomputed after the rows are set, so its shown-row count matches the model. The
// lane is released last.
void TfrmFromDownload::endFill()
{
    GetTotal();
    m_busy->hide();
    enableControls(true);
    m_ctx.coordinator().end(m_fill);
}

bool TfrmFromDownload::mayEdit()
{
    return m_ctx.coordinator().permits(WorkCoordinator::listEdit(WorkCoordinator::Lane::ItemList, this));
}

// Each trigger asks the coordinator at that moment, so the command runs or is refused according to
// what holds the lane then, not when the menu was built.
std::function<void()> TfrmFromDownload::edit(std::function<void()> command)
{
    return [this, command = std::move(command)] {
        m_ctx.coordinator().runOrRefuse(WorkCoordinator::listEdit(WorkCoordinator::Lane::ItemList, this), command);
    };
}

void TfrmFromDownload::GetGroupList()
{
    QList<ItemGroup> groups;
    QStringList saved;
    // Both reads run inside guarded. When it reports failure the filter box keeps its previous
    // groups.
    if (!m_presenter.guarded([&] {
            groups = m_presenter.store().groups();
            saved = m_presenter.store().savedSelection();
        }))
        return;
    QStringList names;
    for (const ItemGroup& group : std::as_const(groups))
        names.append(group.name);
    m_groupFilter->setGroups(names, saved);
}

// Stays 0 if the guarded read fails. With 1200 stored and 300 shown the label reads "共 1200 项,
// 当前显示300 项", comparing the store total with the filtered rows.
void TfrmFromDownload::GetTotal()
{
    int total = 0;
    m_presenter.guarded([&] { total = m_presenter.store().total(); });
    m_total->setText(u" 共 "_s + QString::number(total) + u" 项  ,  当前显示"_s + QString::number(m_model->rowCount())
                     + u" 项"_s);
}

void TfrmFromDownload::enableControls(bool enabled)
{
    // The status bar and busy overlay are left enabled, so progress and cancel stay visible during
    // a fill.
    for (QWidget* w : {static_cast<QWidget*>(m_toolbar), m_filterBar, static_cast<QWidget*>(m_view), m_bottomBar})
        w->setEnabled(enabled);
}

void TfrmFromDownload::placeBusyPanel()
{
    m_busyWidget->move(busyPanelPlace(size(), m_busyWidget->size()));
}

void TfrmFromDownload::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeBusyPanel();
}

QList<ItemListPresenter::SelectedRow> TfrmFromDownload::selectedRows() const
{
    QList<ItemListPresenter::SelectedRow> rows;
    // Row numbers become key-and-cells pairs through rowAt, in the order selectedRowNumbers gives
    // them.
    for (int row : m_view->selectedRowNumbers())
        rows.append(rowAt(row));
    return rows;
}

ItemListPresenter::SelectedRow TfrmFromDownload::rowAt(int row) const
{
    const ListRow& listRow = m_model->row(row);
    return {listRow.key, listRow.cells};
}

int TfrmFromDownload::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    // A current index that is not part of the selection is ignored. The first number of
    // selectedRowNumbers is used instead, or -1 when nothing is selected.
    if (current.isValid() && m_view->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QList<int> rows = m_view->selectedRowNumbers();
    return rows.isEmpty() ? -1 : rows.first();
}

void TfrmFromDownload::apply(ItemListPresenter::After after)
{
    using After = ItemListPresenter::After;
    switch (after) {
    case After::Nothing:
        break;
    case After::FocusList:
        m_view->setFocus();
        break;
    case After::ReloadList:
        GetDataList();
        break;
    case After::ReloadGroups:
        GetGroupList();
        break;
    case After::ReloadGroupsAndList:
        GetGroupList();
        GetDataList();
        break;
    // Blanks only the code cells of the selected rows in the view, without a reload.
    case After::ClearCodeCells:
        for (int row : m_view->selectedRowNumbers())
            m_model->setCell(row, ItemListPresenter::CodeColumn, QString());
        break;
    }
}

// ---- groups ------------------------------------------------------------------------------------------

void TfrmFromDownload::NewGroupClick()
{
    // The new group is added to the filter box directly, without rereading the group list.
    if (const std::optional<QString> name = m_presenter.newGroup())
        m_groupFilter->addGroup(*name);
}

void TfrmFromDownload::SearchAddClick()
{
    // Checked before the presenter asks for a group, so a refused edit shows no prompt for the
    // group first.
    if (!mayEdit())
        return;
    QString name;
    // The presenter picks the target group from the checked ones and fills name for the caption;
    // no id means the user cancelled or no group fits.
    const std::optional<qint64> groupId = m_presenter.groupToAddTo(m_groupFilter->checkedNames(), &name);
    if (!groupId)
        return;
    // Created once and reused on later searches.
    if (!m_addDialog)
        m_addDialog = new TfrmFormAddURL(m_ctx, this);
    if (m_addDialog->openFor(listTag(), *groupId, u"搜索添加宝贝链接(URL)-"_s + name, true))
        GetDataList();
}

// ---- check marks -------------------------------------------------------------------------------------

void TfrmFromDownload::CheckAllClick(bool checked)
{
    // A refused check-all puts the box back under a signal blocker, so the revert does not
    // re-enter this slot.
    if (!mayEdit()) {
        const QSignalBlocker goingBack(m_checkAll);
        m_checkAll->setChecked(!checked);
        return;
    }
    // Check marks change only in the model; SaveConfigClick stores them.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->setData(m_model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmFromDownload::CheckSelectedClick(bool checked)
{
    for (int row : m_view->selectedRowNumbers())
        m_model->setData(m_model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmFromDownload::SaveConfigClick()
{
    if (!mayEdit())
        return;
    QList<std::pair<qint64, bool>> checks;
    // Collects key and check mark of every row the model holds, which are only the rows the
    // current filter shows.
    for (const ListRow& row : m_model->rows())
        checks.append({row.key, row.checked});
    m_presenter.saveConfig(checks);
}

// ---- row commands ------------------------------------------------------------------------------------

void TfrmFromDownload::CustomCodeClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    // The code cell is updated in place when the presenter returns a code; nothing is reloaded.
    if (const std::optional<QString> code = m_presenter.customCode(rowAt(row)))
        m_model->setCell(row, ItemListPresenter::CodeColumn, *code);
}

void TfrmFromDownload::MoveToGroupClick()
{
    // The presenter turns the selection into keys; an empty result means there is nothing to move.
    const QList<qint64> keys = m_presenter.rowsToMove(selectedRows());
    if (keys.isEmpty())
        return;
    if (!m_moveDialog)
        m_moveDialog = new TfrmMoveToGroup(m_ctx, this);
    if (m_moveDialog->openFor(listTag(), keys))
        GetDataList();
}

void TfrmFromDownload::CopyClick(int column)
{
    const QString text = ItemListPresenter::copyText(selectedRows(), column);
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TfrmFromDownload::OpenPageClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const QUrl url = m_presenter.pageToOpen(rowAt(row));
    // An invalid address is skipped silently.
    if (url.isValid())
        m_urlOpener(url);
}
