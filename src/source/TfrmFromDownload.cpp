#include "source/TfrmFromDownload.h"

#include "app/AppContext.h"
#include "app/BusyPanel.h"
#include "app/BusyPanelWidget.h"
#include "app/ChunkedFill.h"
#include "app/Clock.h"
#include "app/Prompt.h"
#include "app/ReportListModel.h"
#include "app/ReportListView.h"
#include "app/Timing.h"
#include "app/WebAddress.h"
#include "app/WidgetUtil.h"
#include "source/BusyPanelPlace.h"
#include "source/GroupFilterBox.h"
#include "source/TfrmFormAddURL.h"
#include "source/TfrmMoveToGroup.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"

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
#include <QSaveFile>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {

enum Column { CodeColumn, NumIidColumn, TitleColumn, UrlColumn, StatusColumn, NickColumn };

QList<ListColumn> listColumns()
{
    return {
        {u"主商家编码"_s, 110},        {u"宝贝数字ID"_s, 110}, {u"宝贝名称"_s, 260},
        {u"宝贝链接地址(URL)"_s, 260}, {u"宝贝状态"_s, 70},    {u"卖家昵称"_s, 100},
    };
}

const QString Quote = u"\""_s;

QString cellOf(const ReportListModel& model, int row, int column)
{
    const QStringList& cells = model.row(row).cells;
    return column < cells.size() ? cells.at(column) : QString();
}

const QString LoadingCaption = u"读取数据中..."_s;

} // namespace

TfrmFromDownload::TfrmFromDownload(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_busy(new BusyPanel(LoadingCaption, false, this))
    , m_fill(new ChunkedFill(ctx.timing(), this))
    , m_urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"frmFromDownload"_s);
    resize(900, 560);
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
    m_total = named(new QLabel(status), u"_Total"_s);
    status->addWidget(m_total, 1);
    layout->addWidget(status);

    buildContextMenu();

    m_busyWidget = named(new BusyPanelWidget(*m_busy, this), u"_BusyPanel"_s);
    connect(m_busy, &BusyPanel::shown, this, &TfrmFromDownload::placeBusyPanel);

    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_busy->setProgressCaption(LoadingCaption + QString::number(done) + u'/' + QString::number(total));
    });
    connect(m_fill, &ChunkedFill::finished, this, &TfrmFromDownload::listFilled);
    connect(m_fill, &ChunkedFill::failed, this, &TfrmFromDownload::listFailed);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

TfrmFromDownload::~TfrmFromDownload() = default;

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
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(groups)))
        button->setPopupMode(QToolButton::InstantPopup);

    connect(m_searchAdd, &QAction::triggered, this, &TfrmFromDownload::SearchAddClick);
    connect(m_downloadOnsale, &QAction::triggered, this, &TfrmFromDownload::onsaleDownloadRequested);
    connect(create, &QAction::triggered, this, &TfrmFromDownload::NewGroupClick);
    connect(rename, &QAction::triggered, this, &TfrmFromDownload::RenameGroupClick);
    connect(remove, &QAction::triggered, this, &TfrmFromDownload::DeleteGroupClick);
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
    search->setAutoDefault(false);
    row->addWidget(search);

    connect(m_checkAll, &QCheckBox::clicked, this, &TfrmFromDownload::CheckAllClick);
    connect(m_groupFilter, &GroupFilterBox::checksChanged, this, &TfrmFromDownload::GroupFilterChange);
    connect(m_keyword, &QLineEdit::returnPressed, this, &TfrmFromDownload::GetDataList);
    connect(search, &QPushButton::clicked, this, &TfrmFromDownload::GetDataList);
    return bar;
}

QWidget* TfrmFromDownload::buildBottomBar()
{
    auto* bar = named(new QWidget(this), u"_BottomBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    m_lacksFilter = named(new QCheckBox(bar), u"_LacksFilter"_s);
    row->addWidget(m_lacksFilter);
    row->addStretch(1);
    auto* save = named(new QPushButton(u"保存配置"_s, bar), u"_SaveConfig"_s);
    auto* cancel = named(new QPushButton(u"取消"_s, bar), u"_Cancel"_s);
    for (QPushButton* button : {save, cancel}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    connect(m_lacksFilter, &QCheckBox::clicked, this, &TfrmFromDownload::GetDataList);
    connect(save, &QPushButton::clicked, this, &TfrmFromDownload::SaveConfigClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void TfrmFromDownload::buildContextMenu()
{
    m_popup = named(new QMenu(this), u"_PopupMenu"_s);
    connect(newAction(m_popup, u"全选(&A)"_s, u"_SelectAll"_s), &QAction::triggered, this,
            &TfrmFromDownload::SelectAllClick);
    connect(newAction(m_popup, u"选中-勾选 "_s, u"_CheckSelected"_s), &QAction::triggered, this,
            [this] { CheckSelectedClick(true); });
    connect(newAction(m_popup, u"选中-取消勾选"_s, u"_UncheckSelected"_s), &QAction::triggered, this,
            [this] { CheckSelectedClick(false); });
    m_popup->addSeparator();
    connect(newAction(m_popup, u"删除选中项"_s, u"_DeleteSelected"_s), &QAction::triggered, this,
            &TfrmFromDownload::DeleteSelectedClick);
    connect(newAction(m_popup, u"清除商家编码"_s, u"_ClearCode"_s), &QAction::triggered, this,
            &TfrmFromDownload::ClearCodeClick);
    m_setCodeEmpty = newAction(m_popup, u"选中商家编码设为空"_s, u"_SetCodeEmpty"_s);
    connect(m_setCodeEmpty, &QAction::triggered, this, &TfrmFromDownload::SetCodeEmptyClick);
    m_popup->addSeparator();

    QMenu* copy = named(m_popup->addMenu(u"复制文本"_s), u"_CopyMenu"_s);
    const QList<std::tuple<QString, QString, int>> copies = {
        {u"复制商家编码"_s, u"_CopyCode"_s, CodeColumn},
        {u"复制宝贝数字ID"_s, u"_CopyNumIid"_s, NumIidColumn},
        {u"复制宝贝名称"_s, u"_CopyTitle"_s, TitleColumn},
        {u"复制宝贝链接地址(URL)"_s, u"_CopyUrl"_s, UrlColumn},
    };
    for (const auto& [caption, name, column] : copies) {
        const int c = column;
        connect(newAction(copy, caption, name), &QAction::triggered, this, [this, c] { CopyClick(c); });
    }
    connect(newAction(m_popup, u"选中项另存为..."_s, u"_SaveAs"_s), &QAction::triggered, this,
            &TfrmFromDownload::SaveAsClick);
    m_popup->addSeparator();
    connect(newAction(m_popup, u"移动到组..."_s, u"_MoveToGroup"_s), &QAction::triggered, this,
            &TfrmFromDownload::MoveToGroupClick);
    connect(newAction(m_popup, u"自定义商家编码"_s, u"_CustomCode"_s), &QAction::triggered, this,
            &TfrmFromDownload::CustomCodeClick);
    m_generateCodes = newAction(m_popup, u"选中项-批量生成主商家编码"_s, u"_GenerateCodes"_s);
    connect(m_generateCodes, &QAction::triggered, this, &TfrmFromDownload::GenerateCodesClick);
    m_codesFromTitles = newAction(m_popup, u"选中项-与源标题关联生成自定义商家编码"_s, u"_CodesFromTitles"_s);
    connect(m_codesFromTitles, &QAction::triggered, this, &TfrmFromDownload::CodesFromTitlesClick);
    m_popup->addSeparator();
    connect(newAction(m_popup, u"打开所选项网页地址"_s, u"_OpenPage"_s), &QAction::triggered, this,
            &TfrmFromDownload::OpenPageClick);
}

void TfrmFromDownload::openForList(int listTag, const QString& caption, bool loggedIn)
{
    setupForList(listTag, caption, loggedIn);
    exec();
}

void TfrmFromDownload::setupForList(int listTag, const QString& caption, bool loggedIn)
{
    const bool source = listTag == ItemListStore::SourceTag;
    m_tag = listTag;
    m_model->setRowColours(source);
    setWindowTitle(caption);

    m_lacksFilter->setChecked(false);
    m_lacksFilter->setText(source ? u"显示[配置目标店铺下载源]没有的宝贝"_s : u"显示[配置源下载源]没有的宝贝"_s);
    m_searchAdd->setText(source ? u"搜索添加宝贝链接(源店铺)"_s : u"搜索添加宝贝链接(目标店铺)"_s);
    m_setCodeEmpty->setVisible(!source);
    m_generateCodes->setVisible(source);
    m_codesFromTitles->setVisible(!source);
    m_downloadOnsale->setVisible(!source);
    m_downloadOnsale->setEnabled(!source && loggedIn);

    // Emptied before the reload, so that a keyword left from the last opening does not filter it.
    m_keyword->clear();
    GetGroupList();
    GetTotal();
    GetDataList();
}

ItemListStore TfrmFromDownload::store() const
{
    return ItemListStore(m_ctx.store().db(), m_tag);
}

template<typename Work>
bool TfrmFromDownload::guarded(Work&& work)
{
    try {
        work();
        return true;
    } catch (const SqlUtil::SqlError& e) {
        m_ctx.prompt().error(e.message);
        return false;
    }
}

ItemListFilter TfrmFromDownload::currentFilter() const
{
    return {m_groupFilter->checkedNames(), m_keyword->text(), m_lacksFilter->isChecked()};
}

void TfrmFromDownload::GetDataList()
{
    if (m_busy->isVisible())
        return;
    enableControls(false);
    m_busy->show(LoadingCaption);
    m_model->clear();
    m_fillTag = m_tag;
    const ItemListStore::RowsQuery query = store().rowsQuery(currentFilter());
    m_fill->start(m_ctx.store().db(), query.countSql, query.sql, query.values, [](const QSqlQuery& q) {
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
    // Rows read for the other list (the window was reopened for it while they were read) are dropped.
    const bool stale = m_fillTag != m_tag;
    if (!stale)
        m_model->setRows(rows);
    endFill();
    if (stale)
        GetDataList();
}

void TfrmFromDownload::listFailed(const QString& error)
{
    endFill();
    m_ctx.prompt().error(error);
}

void TfrmFromDownload::endFill()
{
    m_fillTag = -1;
    GetTotal();
    m_busy->hide();
    enableControls(true);
}

void TfrmFromDownload::GetGroupList()
{
    QList<ItemGroup> groups;
    QStringList saved;
    if (!guarded([&] {
            groups = store().groups();
            saved = store().savedSelection();
        }))
        return;
    QStringList names;
    for (const ItemGroup& group : std::as_const(groups))
        names.append(group.name);
    m_groupFilter->setGroups(names, saved);
}

void TfrmFromDownload::GetTotal()
{
    int total = 0;
    guarded([&] { total = store().total(); });
    m_total->setText(u" 共 "_s + QString::number(total) + u" 项  ,  当前显示"_s + QString::number(m_model->rowCount())
                     + u" 项"_s);
}

void TfrmFromDownload::enableControls(bool enabled)
{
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

QList<int> TfrmFromDownload::selectedRowIndexes() const
{
    return m_view->selectedRowNumbers();
}

QList<qint64> TfrmFromDownload::selectedKeys() const
{
    QList<qint64> keys;
    for (int row : selectedRowIndexes())
        keys.append(m_model->row(row).key);
    return keys;
}

int TfrmFromDownload::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && m_view->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

void TfrmFromDownload::focusList()
{
    m_view->setFocus();
}

// ---- groups ------------------------------------------------------------------------------------------

void TfrmFromDownload::GroupFilterChange()
{
    guarded([&] { store().saveSelection(m_groupFilter->checkedNames()); });
}

void TfrmFromDownload::NewGroupClick()
{
    const std::optional<QString> answer = m_ctx.prompt().input(u"新建组"_s, u"请输入新组名:"_s, QString());
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) {
        m_ctx.prompt().info(u"新建失败,组名不能为空."_s);
        return;
    }
    // The saved selection joins names with ",", so a name holding one could never be selected again.
    if (name.contains(u',')) {
        m_ctx.prompt().warning(u"组名不能包含\",\",请重新输入组名."_s);
        return;
    }
    bool exists = false;
    if (!guarded([&] { exists = store().groupExists(name); }))
        return;
    if (exists) {
        m_ctx.prompt().warning(Quote + name + Quote + u"该组已存在,请重新输入组名."_s);
        return;
    }
    if (!guarded([&] { store().createGroup(name); }))
        return;
    m_ctx.prompt().info(u"新建组完成,请确认."_s);
    m_groupFilter->addGroup(name);
}

void TfrmFromDownload::RenameGroupClick()
{
    const QStringList checked = m_groupFilter->checkedNames();
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"请选择组.(如果选择多组,将以第一个组为准)"_s);
        return;
    }
    const QString oldName = checked.first();
    const std::optional<QString> answer
        = m_ctx.prompt().input(u"修改组名:"_s + Quote + oldName + Quote, u"请输入新组名:"_s, oldName);
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name == oldName)
        return;
    if (name.isEmpty()) {
        m_ctx.prompt().info(u"修改失败,组名不能为空."_s);
        return;
    }
    if (name.contains(u',')) {
        m_ctx.prompt().warning(u"组名不能包含\",\",请重新输入组名."_s);
        return;
    }
    bool exists = false;
    if (!guarded([&] { exists = store().groupExists(name, oldName); }))
        return;
    if (exists) {
        m_ctx.prompt().warning(Quote + name + Quote + u"该组已存在,请重新输入组名."_s);
        return;
    }
    const bool done = guarded([&] {
        ItemListStore list = store();
        list.renameGroup(oldName, name);
        // The group stays checked under its new name.
        QStringList saved = list.savedSelection();
        std::replace(saved.begin(), saved.end(), oldName, name);
        list.saveSelection(saved);
    });
    if (!done)
        return;
    m_ctx.prompt().info(u"修改组名完成,请确认."_s);
    GetGroupList();
}

void TfrmFromDownload::DeleteGroupClick()
{
    const QStringList checked = m_groupFilter->checkedNames();
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"请选择组."_s);
        return;
    }
    const QString question = u"是否要删除所选组:"_s + Quote + checked.join(u',') + Quote + u"\r\n\r\n"_s
        + u"注意:删除组将会删除该组下所有人员,是否继续?"_s;
    if (!m_ctx.prompt().ask(question, Prompt::Icon::Warning))
        return;
    const bool done = guarded([&] {
        ItemListStore list = store();
        list.deleteGroups(checked);
        // A later group of the same name must not come back checked.
        QStringList saved = list.savedSelection();
        saved.removeIf([&](const QString& name) { return checked.contains(name); });
        list.saveSelection(saved);
    });
    if (!done)
        return;
    m_ctx.prompt().info(u"删除组完成,请确认."_s);
    GetGroupList();
    GetDataList();
}

void TfrmFromDownload::SearchAddClick()
{
    if (m_busy->isVisible())
        return;
    const QStringList checked = m_groupFilter->checkedNames();
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"_s);
        return;
    }
    const QString name = checked.first();
    qint64 groupId = 0;
    if (!guarded([&] { groupId = store().groupId(name); }))
        return;
    if (!m_addDialog)
        m_addDialog = new TfrmFormAddURL(m_ctx, this);
    if (m_addDialog->openFor(m_tag, groupId, u"搜索添加宝贝链接(URL)-"_s + name, true))
        GetDataList();
}

// ---- check marks -------------------------------------------------------------------------------------

void TfrmFromDownload::CheckAllClick(bool checked)
{
    if (m_busy->isVisible())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->setData(m_model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmFromDownload::CheckSelectedClick(bool checked)
{
    for (int row : selectedRowIndexes())
        m_model->setData(m_model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmFromDownload::SaveConfigClick()
{
    if (m_busy->isVisible())
        return;
    QList<std::pair<qint64, bool>> checks;
    for (const ListRow& row : m_model->rows())
        checks.append({row.key, row.checked});
    if (!guarded([&] { store().saveChecks(checks); }))
        return;
    m_ctx.prompt().info(u"保存配置下载源完成,请确认"_s);
}

// ---- row commands ------------------------------------------------------------------------------------

void TfrmFromDownload::SelectAllClick()
{
    m_view->selectAll();
}

void TfrmFromDownload::DeleteSelectedClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要删除的项"_s);
        focusList();
        return;
    }
    const QString question = rows.size() == 1
        ? QString(u"是否要删除: "_s + cellOf(*m_model, rows.first(), UrlColumn))
        : QString(u"是否要删除选中的 "_s + QString::number(rows.size()) + u" 个项?"_s);
    if (!m_ctx.prompt().ask(question))
        return;
    if (guarded([&] { store().deleteItems(selectedKeys()); }))
        GetDataList();
}

void TfrmFromDownload::ClearCodeClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要清除的项"_s);
        focusList();
        return;
    }
    const QString question = rows.size() == 1
        ? QString(u"是否要对: "_s + cellOf(*m_model, rows.first(), UrlColumn) + u" 进行 \"清除商家编码\" 操作?"_s)
        : QString(u"是否要对选中的 "_s + QString::number(rows.size()) + u" 个项进行 \"清除商家编码\" 操作?"_s);
    if (!m_ctx.prompt().ask(question))
        return;
    if (guarded([&] { store().clearCodes(selectedKeys()); }))
        GetDataList();
}

void TfrmFromDownload::SetCodeEmptyClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择项"_s);
        focusList();
        return;
    }
    if (!m_ctx.prompt().ask(u"是否要将选中的 "_s + QString::number(rows.size()) + u" 个项主商家编码设为空?"_s))
        return;
    if (!guarded([&] { store().setCodesEmpty(selectedKeys()); }))
        return;
    for (int row : rows)
        m_model->setCell(row, CodeColumn, QString());
}

void TfrmFromDownload::CustomCodeClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const qint64 key = m_model->row(row).key;
    const std::optional<QString> answer
        = m_ctx.prompt().input(u"自定义商家编码 URL:"_s + cellOf(*m_model, row, UrlColumn), u"请输入商家编码:"_s,
                               cellOf(*m_model, row, CodeColumn));
    if (!answer)
        return;
    const QString code = answer->trimmed();
    if (code.isEmpty()) {
        m_ctx.prompt().warning(u"自定义商家编码不能为空,请重新输入."_s);
        return;
    }
    bool taken = false;
    if (!guarded([&] { taken = store().customCodeTaken(key, code); }))
        return;
    if (taken) {
        m_ctx.prompt().warning(u"自定义商家编码失败,原因:"_s + Quote + code + Quote + u"商家编码已存在."_s);
        return;
    }
    if (!guarded([&] { store().setCustomCode(key, code); }))
        return;
    ItemListRow changed;
    changed.outerId = code;
    changed.outerId2 = code;
    m_model->setCell(row, CodeColumn, changed.displayedCode());
}

void TfrmFromDownload::GenerateCodesClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择项"_s);
        focusList();
        return;
    }
    if (!m_ctx.prompt().ask(u"是否要将选中的 "_s + QString::number(rows.size()) + u" 个项批量生成主商家编码?"_s))
        return;
    if (guarded([&] { store().generateCodes(selectedKeys()); }))
        GetDataList();
}

void TfrmFromDownload::CodesFromTitlesClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择项"_s);
        focusList();
        return;
    }
    if (!m_ctx.prompt().ask(u"是否要将选中的 "_s + QString::number(rows.size())
                            + u" 个项-与源标题关联生成自定义商家编码?"_s))
        return;
    if (guarded([&] { store().codesFromSourceTitles(selectedKeys()); }))
        GetDataList();
}

void TfrmFromDownload::MoveToGroupClick()
{
    const QList<qint64> keys = selectedKeys();
    if (keys.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要移动到组的项"_s);
        return;
    }
    if (!m_moveDialog)
        m_moveDialog = new TfrmMoveToGroup(m_ctx, this);
    if (m_moveDialog->openFor(m_tag, keys))
        GetDataList();
}

void TfrmFromDownload::CopyClick(int column)
{
    QStringList texts;
    bool any = false;
    for (int row : selectedRowIndexes()) {
        texts.append(cellOf(*m_model, row, column));
        any = any || !texts.last().isEmpty();
    }
    if (any)
        QGuiApplication::clipboard()->setText(texts.join(u"\r\n"_s));
}

void TfrmFromDownload::SaveAsClick()
{
    const QString suggested = u"urlExport"_s + m_ctx.clock().now().toString(u"yyyyMMddhhmmss"_s);
    const QString path = m_ctx.prompt().saveFileName(QString(), u"csv 文件(*.csv)"_s, suggested, u"csv"_s);
    if (path.isEmpty())
        return;
    QList<QStringList> lines;
    for (int row : selectedRowIndexes())
        lines.append(m_model->row(row).cells);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ItemListStore::csvBytes(lines)) < 0 || !file.commit())
        m_ctx.prompt().error(u"文件保存失败:"_s + path + u"\r\n"_s + file.errorString());
}

void TfrmFromDownload::OpenPageClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    // A stored address is outside input: only a web page address is handed to the system.
    const QUrl url = WebAddress::webPageUrl(cellOf(*m_model, row, UrlColumn));
    if (!url.isValid()) {
        m_ctx.prompt().warning(u"宝贝链接地址不是网页地址(http/https),不能打开."_s);
        return;
    }
    m_urlOpener(url);
}
