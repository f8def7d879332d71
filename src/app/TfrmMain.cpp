#include "app/TfrmMain.h"

#include "accounts/AccountPassword.h"
#include "accounts/AccountSelector.h"
#include "accounts/AppCredentials.h"
#include "accounts/LoginFlow.h"
#include "accounts/LoginPanels.h"
#include "accounts/TfrmAccountAdmin.h"
#include "accounts/TfrmAppKey.h"
#include "app/AppContext.h"
#include "app/BusyPanelWidget.h"
#include "app/ChunkedFill.h"
#include "app/Clock.h"
#include "app/ProgramInfo.h"
#include "app/Prompt.h"
#include "app/ReportListModel.h"
#include "app/ReportListView.h"
#include "app/Timing.h"
#include "app/WidgetUtil.h"
#include "source/SourceArea.h"
#include "source/SourceDownloadJob.h"
#include "source/SourceList.h"
#include "source/SourceTotals.h"
#include "source/TfrmFromDownload.h"
#include "store/SqlUtil.h"
#include "store/StoreMaintenance.h"
#include "store/TADOMain.h"
#include "target/AssociationValue.h"
#include "target/TargetArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int FirstLoadDelayMs = 200;
const QString StockModeHint
    = u"全量:是指源库存数量直接覆盖更新目标库存数量\r增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)"_s;
const QString AssociationHint = u"唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."_s;

void tint(QComboBox* box, const QColor& colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
}
} // namespace

TfrmMain::TfrmMain(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    setObjectName(u"TfrmMain"_s);
    // Creation: captions, colours and the shared API record.
    setWindowTitle(ProgramInfo::WindowCaption());
    resize(1180, 760);

    buildMenus();

    auto* central = new QWidget(this);
    central->setObjectName(u"_Central"_s);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sourceToolbar = buildSourceToolbar();
    layout->addWidget(m_sourceToolbar);
    m_sourceArea = new SourceArea(central);
    layout->addWidget(m_sourceArea);
    m_targetToolbar = buildTargetToolbar();
    layout->addWidget(m_targetToolbar);
    m_targetArea = new TargetArea(central);
    layout->addWidget(m_targetArea, 1);
    m_debugView = named(new QPlainTextEdit(central), u"_DebugView"_s);
    m_debugView->setReadOnly(true);
    m_debugView->setMaximumBlockCount(20000);
    m_debugView->setFixedHeight(180);
    m_debugView->hide();
    layout->addWidget(m_debugView);
    setCentralWidget(central);

    buildStatusBar();
    buildFloatingPanels();
    SetColor();

    auto* debugShortcut = new QShortcut(QKeySequence(u"Ctrl+Alt+I"_s), this);
    debugShortcut->setObjectName(u"_DebugShortcut"_s);
    connect(debugShortcut, &QShortcut::activated, this, &TfrmMain::toggleDebugView);
    connect(&m_ctx.debugLog(), &DebugLog::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_debugView->setPlainText(m_ctx.debugLog().text());
        m_debugView->setVisible(visible);
    });
    connect(&m_ctx.debugLog(), &DebugLog::appended, this, [this](const QString& entry) {
        if (m_debugView->isVisible())
            m_debugView->appendPlainText(entry);
    });

    connect(m_sourceArea->simpleSkuOption(), &QCheckBox::clicked, this, &TfrmMain::SimpleSkuClick);
    connect(m_sourceArea->filterGroup(), &QButtonGroup::idClicked, this, &TfrmMain::SearchSourceClick);
    connect(m_sourceArea->searchButton(), &QPushButton::clicked, this, &TfrmMain::SearchSourceClick);
    connect(m_sourceArea->keywordEdit(), &QLineEdit::returnPressed, this, &TfrmMain::SearchSourceClick);
    buildSourceListMenu();

    m_sourceFill = new ChunkedFill(m_ctx.timing(), this);
    connect(m_sourceFill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_ctx.busy1().setProgressCaption(u"读取数据中...("_s + QString::number(done) + u'/' + QString::number(total)
                                         + u')');
    });
    connect(m_sourceFill, &ChunkedFill::finished, this, &TfrmMain::sourceListFilled);
    connect(m_sourceFill, &ChunkedFill::failed, this, &TfrmMain::sourceListFailed);

    m_sourceJob = new SourceDownloadJob(m_ctx, this);
    connect(m_sourceJob, &SourceDownloadJob::listsToRefresh, this, [this] {
        if (isSourceListShown())
            GetData_TB_Source(QString());
        else
            GetTotal_Source();
        GetData_TB_Object(QString());
    });

    AppCredentials::fillApiRecord(m_ctx.app(), AppCredentials::readAppKeyRow(m_ctx.store().db()), m_ctx.endpoints());

    m_firstLoadTimer = m_ctx.timing().makeTimer(this, FirstLoadDelayMs, true);
    connect(m_firstLoadTimer, &QTimer::timeout, this, &TfrmMain::TimerFirstLoadTimer);
}

TfrmMain::~TfrmMain() = default;

QAction* TfrmMain::action(const QString& caption, const QString& name)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    return a;
}

QAction* TfrmMain::add(QWidget* to, const QString& caption, const QString& name)
{
    QAction* a = action(caption, name);
    to->addAction(a);
    return a;
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"_MainMenu"_s);

    QMenu* file = named(bar->addMenu(u"文件(&F)"_s), u"_MenuFile"_s);
    add(file, u"执行同步计划(&G)"_s, u"NSyncRun"_s);
    add(file, u"设置同步计划(&P)..."_s, u"NSyncConfig"_s);
    connect(add(file, u"配置淘宝授权证书(&K)..."_s, u"NAppKey"_s), &QAction::triggered, this, &TfrmMain::AppKeyClick);
    file->addSeparator();
    QAction* exit = add(file, u"退出(&X)"_s, u"NExit"_s);
    connect(exit, &QAction::triggered, this, &TfrmMain::ExitClick);

    QMenu* view = named(bar->addMenu(u"视图(&V)"_s), u"_MenuView"_s);
    m_showSourceMenu = add(view, u"显示源宝贝表列表(&V)"_s, u"NShowSource"_s);
    connect(m_showSourceMenu, &QAction::triggered, this, &TfrmMain::ShowSourceClick);

    QMenu* operations = named(bar->addMenu(u"操作(&O)"_s), u"_MenuOperations"_s);
    connect(add(operations, u"配置源下载源(&C)..."_s, u"NConfigSource"_s), &QAction::triggered, this,
            [this] { ConfigListClick(0); });
    QAction* downloadSource = add(operations, u"下载源宝贝库存数据(&D)"_s, u"NDownloadSource"_s);
    connect(downloadSource, &QAction::triggered, this, &TfrmMain::DownloadSourceClick);
    operations->addSeparator();
    connect(add(operations, u"店铺帐号管理(&A)"_s, u"NAccountAdmin"_s), &QAction::triggered, this,
            &TfrmMain::_AccountAdminClick);
    QAction* downloadBySource = add(operations, u"使用源店铺配置下载目标店铺宝贝列表(&I)"_s, u"NDownload"_s);
    downloadBySource->setEnabled(false);
    connect(add(operations, u"配置目标店铺下载源"_s, u"NConfigTarget"_s), &QAction::triggered, this,
            [this] { ConfigListClick(1); });
    add(operations, u"使用目标店铺配置下载目标店铺宝贝列表"_s, u"NDownloadTarget"_s);
    QAction* upload = add(operations, u"上传最新库存数量到目标店铺(&U)"_s, u"NUpload"_s);
    upload->setEnabled(false);

    QMenu* tools = named(bar->addMenu(u"工具(&T)"_s), u"_MenuTools"_s);
    add(tools, u"源与目标宝贝检查统计工具(&C)"_s, u"NTotal"_s);
    add(tools, u"关联值自动检查工具(&O)"_s, u"NUniqueCheck"_s);
    tools->addSeparator();
    add(tools, u"计算器(&C)"_s, u"NCalc"_s);
    tools->addSeparator();
    QAction* optimise = add(tools, u"对本机数据库进行优化..."_s, u"NOptimize"_s);
    connect(optimise, &QAction::triggered, this, &TfrmMain::OptimiseClick);

    QMenu* help = named(bar->addMenu(u"帮助(&H)"_s), u"_MenuHelp"_s);
    add(help, u"联机帮助(&H)"_s, u"NHelp"_s);
    add(help, u"官方网站(&K)"_s, u"NHome"_s);
    add(help, u"意见反馈(&F)"_s, u"NFeedback"_s);
    help->addSeparator();
    add(help, u"在线升级(&U)"_s, u"NUpgrade"_s);
    add(help, u"关于(&A)..."_s, u"NAbout"_s);
}

QToolBar* TfrmMain::buildSourceToolbar()
{
    auto* bar = new QToolBar(u"下载宝贝库存"_s, this);
    bar->setObjectName(u"_SourceToolbar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);

    m_showSourceButton = add(bar, u"显示源宝贝列表"_s, u"_ShowSource"_s);
    connect(m_showSourceButton, &QAction::triggered, this, &TfrmMain::ShowSourceClick);
    bar->addSeparator();
    connect(add(bar, u"配置源下载源(对方店铺)"_s, u"_ConfigSource"_s), &QAction::triggered, this,
            [this] { ConfigListClick(0); });
    QAction* downloadSource = add(bar, u"下载源宝贝库存数据"_s, u"_DownloadSource"_s);
    connect(downloadSource, &QAction::triggered, this, &TfrmMain::DownloadSourceClick);
    m_refreshSource = add(bar, u"刷新"_s, u"_RefreshSource"_s);
    connect(m_refreshSource, &QAction::triggered, this, &TfrmMain::RefreshSourceClick);
    m_refreshSource->setEnabled(false);
    bar->addSeparator();

    QAction* tools = action(u"简易统计工具"_s, u"_SimpleTools"_s);
    auto* toolsMenu = named(new QMenu(this), u"_SimpleToolsMenu"_s);
    add(toolsMenu, u"源与目标宝贝检查统计工具"_s, u"_ToolTotal"_s);
    add(toolsMenu, u"关联值自动检查工具"_s, u"_ToolUnique"_s);
    tools->setMenu(toolsMenu);
    bar->addAction(tools);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(tools)))
        button->setPopupMode(QToolButton::InstantPopup);
    add(bar, u"在线升级"_s, u"_OnlineUpgrade"_s);
    return bar;
}

QWidget* TfrmMain::buildTargetToolbar()
{
    auto* panel = named(new QWidget(this), u"_TargetToolbar"_s);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* first = named(new QToolBar(u"目标店铺"_s, panel), u"_TargetToolbar1"_s);
    first->setToolButtonStyle(Qt::ToolButtonTextOnly);
    first->setMovable(false);
    connect(add(first, u"帐号管理"_s, u"_AccountAdmin"_s), &QAction::triggered, this, &TfrmMain::_AccountAdminClick);
    first->addWidget(new QLabel(u" 帐号:"_s, first));
    m_users = named(new QComboBox(first), u"_users"_s);
    m_users->setMinimumWidth(140);
    first->addWidget(m_users);
    connect(add(first, u"登录"_s, u"_Login"_s), &QAction::triggered, this, &TfrmMain::LoginClick);
    first->addSeparator();
    connect(add(first, u"配置目标下载源(我的店铺)"_s, u"_ConfigTarget"_s), &QAction::triggered, this,
            [this] { ConfigListClick(1); });
    add(first, u"下载目标店铺宝贝数据"_s, u"_DownloadTarget"_s);
    QAction* upload = add(first, u"上传最新库存到目标店铺"_s, u"_Upload"_s);
    upload->setEnabled(false);
    add(first, u"刷新"_s, u"_RefeshObject"_s);

    QAction* other = action(u"其他功能"_s, u"_OtherFunctions"_s);
    auto* otherMenu = named(new QMenu(this), u"_OtherFunctionsMenu"_s);
    for (const auto& [caption, name] : QList<std::pair<QString, QString>>{
             {u"执行商品下架         "_s, u"_delisting"_s},
             {u"执行商品上架"_s, u"_listing"_s},
             {u"获取短授权"_s, u"_UserGrade"_s},
             {u"上传更新商品价格"_s, u"_updateprice"_s},
         }) {
        add(otherMenu, caption, name)->setEnabled(false);
    }
    connect(findChild<QAction*>(u"_UserGrade"_s), &QAction::triggered, this, &TfrmMain::UserGradeClick);
    other->setMenu(otherMenu);
    first->addAction(other);
    if (auto* button = qobject_cast<QToolButton*>(first->widgetForAction(other)))
        button->setPopupMode(QToolButton::InstantPopup);
    rows->addWidget(first);

    auto* second = named(new QWidget(panel), u"_TargetToolbar2"_s);
    auto* row = new QHBoxLayout(second);
    row->setContentsMargins(6, 2, 6, 2);
    auto* uniqidLabel = named(new QLabel(u"关联值:"_s, second), u"_UniqidLabel"_s);
    uniqidLabel->setToolTip(AssociationHint);
    row->addWidget(uniqidLabel);
    m_uniqid = named(new QComboBox(second), u"_Uniqid"_s);
    m_uniqid->addItems(AssociationValue::captions());
    m_uniqid->setToolTip(AssociationHint);
    row->addWidget(m_uniqid);
    auto* stockLabel = named(new QLabel(u"库存更新:"_s, second), u"_UpgradeStockLabel"_s);
    stockLabel->setToolTip(StockModeHint);
    row->addWidget(stockLabel);
    m_upgradeStock = named(new QComboBox(second), u"_UpgradeStock"_s);
    m_upgradeStock->addItems(StockUpdateMode::captions());
    m_upgradeStock->setToolTip(StockModeHint);
    row->addWidget(m_upgradeStock);
    row->addStretch(1);
    rows->addWidget(second);

    connect(m_users, &QComboBox::activated, this, &TfrmMain::_usersClick);
    connect(m_uniqid, &QComboBox::activated, this, &TfrmMain::UniqidChange);
    connect(m_upgradeStock, &QComboBox::activated, this, &TfrmMain::UpgradeStockChange);
    return panel;
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"_StatusBar"_s);
    bar->addWidget(named(new QLabel(u"版本:"_s + ProgramInfo::VersionText(), bar), u"_StatusVersion"_s));
    m_tipPane = named(new QLabel(bar), u"_StatusTip"_s);
    bar->addWidget(m_tipPane);
    bar->addWidget(named(new QLabel(bar), u"_StatusScroll"_s), 1);
    auto* glyph = named(new QToolButton(bar), u"_TipsGlyph"_s);
    glyph->setText(u"?"_s);
    glyph->setAutoRaise(true);
    glyph->setToolTip(u"点击显示更新日记详情"_s);
    bar->addPermanentWidget(glyph);
}

void TfrmMain::buildFloatingPanels()
{
    QWidget* central = centralWidget();
    m_busyPanel1 = named(new BusyPanelWidget(m_ctx.busy1(), central), u"_BusyPanel1"_s);
    m_busyPanel2 = named(new BusyPanelWidget(m_ctx.busy2(), central), u"_BusyPanel2"_s);
    connect(&m_ctx.busy1(), &BusyPanel::shown, this, &TfrmMain::placeBusyPanel1);
    connect(&m_ctx.busy2(), &BusyPanel::shown, this, &TfrmMain::placeBusyPanel2);
    connect(&m_ctx.busy1(), &BusyPanel::cancelRequested, this, [this] { BusyCancelClick(m_ctx.busy1()); });
    connect(&m_ctx.busy2(), &BusyPanel::cancelRequested, this, [this] { BusyCancelClick(m_ctx.busy2()); });
}

void TfrmMain::SetColor()
{
    // Icon bar, menu, selection and selection frame colours of the menus and both toolbars.
    setStyleSheet(
        u"QMenuBar { background-color: rgb(246,246,246); }"
        u"QMenuBar::item:selected { background-color: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
        u"QMenu { background-color: rgb(246,246,246); }"
        u"QMenu::icon { background-color: rgb(233,238,238); }"
        u"QMenu::item:selected { background-color: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
        u"QToolBar QToolButton:hover { background-color: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"_s);
}

void TfrmMain::EnableControl(bool enabled)
{
    m_sourceArea->setEnabled(enabled);
    m_targetArea->setEnabled(enabled);
    m_sourceToolbar->setEnabled(enabled);
    m_targetToolbar->setEnabled(enabled);
}

bool TfrmMain::isSourceListShown() const
{
    return m_sourceArea->isListShown();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        prepareFirstShow();
    }
    QMainWindow::showEvent(event);
}

void TfrmMain::prepareFirstShow()
{
    const Params& params = m_ctx.store().params();
    m_targetArea->noShowOnlyOption()->setChecked(m_ctx.store().hideNonUniqueValue() == 1);

    const QDate today = m_ctx.clock().now().date();
    findChild<QDateTimeEdit*>(u"_NowDatetime"_s)->setDateTime(QDateTime(today, QTime(8, 0, 0)));
    findChild<QTimeEdit*>(u"_EndTime"_s)->setTime(QTime(22, 0));

    m_sourceArea->setListShown(false);
    m_sourceArea->setCurrentIndex(0);
    m_targetArea->setCurrentIndex(TargetArea::TargetListPage);

    params.EnsureParam(6, u"1"_s, u"使用简易sku(尺码)"_s);
    m_sourceArea->simpleSkuOption()->setChecked(params.GetParam(6) == u"1"_s);

    // A damaged setting counts as the first entry rather than keeping the window from opening.
    commitAssociation(AssociationValue::indexFromSetting(params.GetParam(9999)));
    commitStockMode(StockUpdateMode::indexFromSetting(params.GetParam(9998)));

    m_firstLoadTimer->start();
}

void TfrmMain::TimerFirstLoadTimer()
{
    // The totals also write the update time, which the list shows when it is hidden.
    if (isSourceListShown())
        GetData_TB_Source(QString());
    GetTotal_Source();
    GetUserList();
    GetData_TB_Object(QString());
}

void TfrmMain::commitAssociation(int index)
{
    m_committedAssociation = index;
    m_uniqid->setCurrentIndex(index);
    tint(m_uniqid, AssociationValue::selectorTint(index));
    m_tipPane->setText(AssociationValue::tipText(index));
}

void TfrmMain::commitStockMode(int index)
{
    m_committedStockMode = index;
    m_upgradeStock->setCurrentIndex(index);
    const QColor colour = AssociationValue::selectorTint(index);
    tint(m_upgradeStock, colour);
    m_targetArea->ShowHideObjectOption(index, colour);
}

bool TfrmMain::confirmSelectorChange(QComboBox* box, int committed, int index, const QString& question)
{
    const bool change = !m_ctx.isBusy() && index != committed && m_ctx.prompt().ask(question, Prompt::Icon::Warning);
    if (!change)
        box->setCurrentIndex(committed);
    return change;
}

void TfrmMain::UniqidChange(int index)
{
    if (!confirmSelectorChange(
            m_uniqid, m_committedAssociation, index,
            u"是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据)"_s))
        return;
    commitAssociation(index);
    m_ctx.store().params().SetParam(9999, QString::number(index));
    GetData_TB_Object(targetKeyword());
}

void TfrmMain::UpgradeStockChange(int index)
{
    if (!confirmSelectorChange(
            m_upgradeStock, m_committedStockMode, index,
            u"是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新目标库存数量\r\n"
            u"      2.增量:是指源库存数量累加到目标库存数量并更新\r\n"
            u"             (如果减少库存,源库存数量填负数)"_s))
        return;
    commitStockMode(index);
    m_ctx.store().params().SetParam(9998, QString::number(index));
    GetData_TB_Object(targetKeyword());
}

void TfrmMain::ShowSourceClick()
{
    if (m_ctx.isBusy())
        return;
    m_ctx.job().CancelFlag = false;
    const bool show = !isSourceListShown();
    m_sourceArea->setListShown(show);
    const QString caption = show ? u"隐藏源宝贝列表"_s : u"显示源宝贝列表"_s;
    m_showSourceButton->setText(caption);
    m_showSourceMenu->setText(caption);
    m_refreshSource->setEnabled(show);
    if (show)
        GetData_TB_Source(m_sourceArea->keywordEdit()->text().trimmed());
    else
        GetTotal_Source();
}

void TfrmMain::BusyCancelClick(BusyPanel& panel)
{
    // The request in flight is not aborted: its answer is still processed, and the job timer then
    // sends nothing more.
    m_ctx.job().CancelFlag = true;
    panel.hide();
    if (&panel == &m_ctx.busy1() && isSourceListShown())
        GetData_TB_Source(QString());
    GetData_TB_Object(QString());
}

void TfrmMain::ExitClick()
{
    if (m_ctx.prompt().ask(u"是否要退出软件?"_s))
        close();
}

void TfrmMain::OptimiseClick()
{
    StoreMaintenance::optimise(m_ctx.store().db(), m_ctx.prompt());
}

void TfrmMain::SimpleSkuClick(bool checked)
{
    m_ctx.store().params().SetParam(6, checked ? u"1"_s : u"0"_s);
}

void TfrmMain::toggleDebugView()
{
    m_ctx.debugLog().toggle();
}

void TfrmMain::placeBusyPanel1()
{
    const QSize panel = m_busyPanel1->size();
    const QRect area = isSourceListShown() ? m_sourceArea->geometry() : centralWidget()->rect();
    m_busyPanel1->move(area.left() + (area.width() - panel.width()) / 2,
                       area.top() + std::max(0, (area.height() - panel.height()) / 2));
}

void TfrmMain::placeBusyPanel2()
{
    const QSize panel = m_busyPanel2->size();
    const QRect area = m_targetArea->geometry();
    m_busyPanel2->move(area.left() + (area.width() - panel.width()) / 2, area.top() + panel.height() / 2);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    centreLoginPanel();
}

void TfrmMain::centreLoginPanel()
{
    if (m_loginPanels)
        m_loginPanels->centreIn(centralWidget()->size());
}

QString TfrmMain::targetKeyword() const
{
    return m_targetArea->findChild<QLineEdit*>(u"_ObjectKeyword"_s)->text().trimmed();
}

void TfrmMain::_AccountAdminClick()
{
    if (m_ctx.isBusy())
        return;
    if (!m_accountWindow)
        m_accountWindow = new TfrmAccountAdmin(m_ctx, this);
    m_accountWindow->showModal();
    GetUserList();
}

void TfrmMain::AppKeyClick()
{
    if (m_ctx.isBusy())
        return;
    if (!m_appKeyWindow)
        m_appKeyWindow = new TfrmAppKey(m_ctx, this);
    // The dialog rebuilds ContainerURL when it closes, whatever the answer.
    m_appKeyWindow->showModal();
}

void TfrmMain::GetUserList()
{
    AccountSelection selection;
    try {
        selection = AccountSelector::GetUserList(m_ctx.store().db(), m_ctx.store().params());
    } catch (const SqlUtil::SqlError& e) {
        m_ctx.prompt().error(e.message);
    }
    m_users->clear();
    for (const AccountEntry& entry : selection.entries)
        m_users->addItem(entry.text, entry.value);
    m_users->setCurrentIndex(selection.selected);
    const CurrentAccount current = selection.current();
    m_ctx.app().UserNick = current.UserNick;
    m_ctx.app().UserPassword = current.UserPassword;
}

void TfrmMain::_usersClick(int index)
{
    if (index < 0)
        return;
    const CurrentAccount current = AccountSelector::chooseAccount(
        m_ctx.store().params(), {m_users->itemText(index), m_users->itemData(index).toString()});
    m_ctx.app().UserNick = current.UserNick;
    m_ctx.app().UserPassword = current.UserPassword;
    GetData_TB_Object(targetKeyword());
}

LoginFlow& TfrmMain::loginFlow()
{
    if (m_loginFlow)
        return *m_loginFlow;
    m_loginPanels = new LoginPanels(centralWidget());
    m_loginPanels->sendBehind();
    m_loginFlow = new LoginFlow(
        m_ctx, m_loginPanels->containerBrowser(), m_loginPanels->loginBrowser(),
        [](const QString& userName, const QString& stored) { return AccountPassword::readPassword(stored, userName); },
        this);
    auto* checkLogin = m_targetArea->findChild<QCheckBox*>(u"chkLogin"_s);
    m_loginFlow->setCheckLogin(checkLogin->isChecked());
    connect(checkLogin, &QCheckBox::toggled, m_loginFlow, &LoginFlow::setCheckLogin);
    connect(m_loginFlow, &LoginFlow::loggedIn, this, &TfrmMain::loggedIn);
    connect(m_loginFlow, &LoginFlow::loggedOut, this, &TfrmMain::loggedOut);
    connect(m_loginFlow, &LoginFlow::shortAuthorizationObtained, this,
            [this] { findChild<QAction*>(u"_updateprice"_s)->setEnabled(true); });
    connect(m_loginFlow, &LoginFlow::panelRaiseRequested, m_loginPanels, &LoginPanels::bringToFront);
    connect(m_loginFlow, &LoginFlow::panelLowerRequested, m_loginPanels, &LoginPanels::sendBehind);
    connect(m_loginFlow, &LoginFlow::panelHeightsRequested, m_loginPanels, &LoginPanels::setHeights);
    connect(m_loginFlow, &LoginFlow::panelCentreRequested, this, &TfrmMain::centreLoginPanel);
    connect(m_loginFlow, &LoginFlow::targetRefreshRequested, this, &TfrmMain::GetData_TB_Object);
    connect(m_loginFlow, &LoginFlow::accountFocusRequested, m_users, [this] { m_users->setFocus(); });
    connect(m_loginPanels, &LoginPanels::closeClicked, m_loginFlow, &LoginFlow::CloseLabelClick);
    centreLoginPanel();
    return *m_loginFlow;
}

void TfrmMain::LoginClick()
{
    if (m_ctx.isBusy())
        return;
    loginFlow().LoginClick();
}

void TfrmMain::UserGradeClick()
{
    if (m_ctx.isBusy())
        return;
    loginFlow().UserGradeClick();
}

void TfrmMain::setShopActionsEnabled(bool enabled)
{
    for (const QString& name :
         {u"NDownload"_s, u"_Upload"_s, u"NUpload"_s, u"_delisting"_s, u"_listing"_s, u"_UserGrade"_s})
        findChild<QAction*>(name)->setEnabled(enabled);
    for (const QString& name :
         {u"_inventory"_s, u"_q"_s, u"_page_no"_s, u"_page_size"_s, u"_onsaleUpload"_s, u"_planupload"_s})
        findChild<QWidget*>(name)->setEnabled(enabled);
    // The price update waits for a short authorization and goes with the log-out.
    if (!enabled)
        findChild<QAction*>(u"_updateprice"_s)->setEnabled(false);
}

void TfrmMain::loggedIn()
{
    m_targetArea->targetModel()->clear();
    setShopActionsEnabled(true);
    m_users->setEnabled(false);
    findChild<QAction*>(u"_Login"_s)->setText(u"注销登录"_s);
}

void TfrmMain::loggedOut()
{
    m_users->setEnabled(true);
    findChild<QAction*>(u"_Login"_s)->setText(u"登录"_s);
    setShopActionsEnabled(false);
}

void TfrmMain::buildSourceListMenu()
{
    ReportListView* view = m_sourceArea->sourceView();
    auto addTo = [this](QWidget* to, const QString& caption, const QString& name) { return add(to, caption, name); };
    connect(addTo(view, u"全选"_s, u"_SourceSelectAll"_s), &QAction::triggered, view, &QTreeView::selectAll);
    // Check marks are not drawn in this list: the two entries stay hidden.
    addTo(view, u"选中-勾选"_s, u"_SourceCheck"_s)->setVisible(false);
    addTo(view, u"选中-取消勾选"_s, u"_SourceUncheck"_s)->setVisible(false);
    connect(addTo(view, u"删除选中项"_s, u"_SourceDelete"_s), &QAction::triggered, this,
            &TfrmMain::DeleteSourceRowsClick);

    QAction* copy = action(u"复制文本"_s, u"_SourceCopy"_s);
    copy->setMenu(named(new QMenu(this), u"_SourceCopyMenu"_s));
    view->addAction(copy);
    addTo(view, u"选中项另存为..."_s, u"_SourceSaveAs"_s);
    addTo(view, u"打开所选项网页地址"_s, u"_SourceOpenPage"_s);

    QAction* tools = action(u"简易统计工具"_s, u"_SourceTools"_s);
    auto* toolsMenu = named(new QMenu(this), u"_SourceToolsMenu"_s);
    add(toolsMenu, u"商家编码计数对比工具"_s, u"_SourceToolTotal"_s);
    add(toolsMenu, u"关联值自动检查工具"_s, u"_SourceToolUnique"_s);
    tools->setMenu(toolsMenu);
    view->addAction(tools);

    QAction* advanced = action(u"高级功能"_s, u"_SourceAdvanced"_s);
    auto* advancedMenu = named(new QMenu(this), u"_SourceAdvancedMenu"_s);
    connect(add(advancedMenu, u"清空源店铺所有已下载的数据"_s, u"_SourceClearAll"_s), &QAction::triggered, this,
            &TfrmMain::ClearSourceClick);
    advanced->setMenu(advancedMenu);
    view->addAction(advanced);
}

void TfrmMain::DownloadSourceClick()
{
    m_sourceJob->start();
}

void TfrmMain::ConfigListClick(int listTag)
{
    if (m_ctx.isBusy())
        return;
    m_ctx.job().CancelFlag = false;
    if (!m_itemListWindow)
        m_itemListWindow = new TfrmFromDownload(m_ctx, this);
    // The window's caption is the caption of the toolbar button.
    const QString caption = listTag == 0 ? u"配置源下载源(对方店铺)"_s : u"配置目标下载源(我的店铺)"_s;
    const bool loggedIn = m_loginFlow && m_loginFlow->isLoggedIn();
    m_itemListWindow->openForList(listTag, caption, loggedIn);
}

void TfrmMain::RefreshSourceClick()
{
    if (m_ctx.isBusy())
        return;
    m_ctx.job().CancelFlag = false;
    GetData_TB_Source(QString());
}

void TfrmMain::SearchSourceClick()
{
    GetData_TB_Source(m_sourceArea->keywordEdit()->text().trimmed());
}

void TfrmMain::GetData_TB_Source(const QString& keyword)
{
    if (m_ctx.isBusy() || m_sourceFill->isRunning())
        return;
    EnableControl(false);
    m_ctx.busy1().setCancelVisible(false);
    m_ctx.busy1().show(u"读取数据中..."_s);
    const SourceList::Query query
        = SourceList::buildQuery(SourceList::Filter(m_sourceArea->filter()), m_committedAssociation, keyword);
    m_sourceFill->start(m_ctx.store().db(), query.countSql, query.sql, query.values, &SourceList::rowFrom);
}

void TfrmMain::sourceListFilled(const QList<ListRow>& rows)
{
    m_sourceArea->sourceModel()->setRows(rows);
    m_sourceArea->updateLabel()->setText(u"源宝贝库存更新时间:"_s + m_ctx.store().params().GetParam(1));
    m_ctx.busy1().hide();
    m_sourceArea->totalsLabel()->setText(u" 当前显示共 "_s + QString::number(rows.size()) + u" 项"_s);
    if (isSourceListShown() && m_sourceArea->filter() == SourceList::All)
        GetTotal_Source();
    EnableControl(true);
}

void TfrmMain::sourceListFailed(const QString& error)
{
    m_ctx.busy1().hide();
    EnableControl(true);
    m_ctx.prompt().error(error);
}

void TfrmMain::DeleteSourceRowsClick()
{
    ReportListView* view = m_sourceArea->sourceView();
    ReportListModel* model = m_sourceArea->sourceModel();
    const QList<int> rows = view->selectedRowNumbers();
    if (rows.isEmpty()) {
        m_ctx.prompt().warning(u"请选择要删除的项"_s);
        view->setFocus();
        return;
    }
    QList<qint64> keys;
    for (int row : rows)
        keys << model->row(row).key;
    const ListRow& first = model->row(rows.first());
    const QString question = rows.size() == 1
        ? QString(u"是否要删除:"_s + first.cells.value(1) + u'.' + first.cells.value(0))
        : QString(u"是否要删除选中的 "_s + QString::number(rows.size()) + u" 条记录"_s);
    if (!m_ctx.prompt().ask(question))
        return;
    try {
        SourceList::deleteRows(m_ctx.store().db(), keys);
    } catch (const SqlUtil::SqlError& e) {
        m_ctx.prompt().error(e.message);
        return;
    }
    model->removeRowsByIndex(rows);
    m_sourceArea->totalsLabel()->setText(u" 当前显示共 "_s + QString::number(model->rowCount()) + u" 项"_s);
}

void TfrmMain::ClearSourceClick()
{
    if (!m_ctx.prompt().ask(u"是否要清空源店铺所有已下载数据?"_s))
        return;
    try {
        SourceList::clearAll(m_ctx.store().db());
    } catch (const SqlUtil::SqlError& e) {
        m_ctx.prompt().error(e.message);
        return;
    }
    m_ctx.prompt().info(u"完成清空源店铺所有已下载数据，请确认."_s);
    m_sourceArea->sourceModel()->clear();
    m_sourceArea->totalsLabel()->setText(u" 当前显示共 0 项"_s);
}

void TfrmMain::GetTotal_Source()
{
    m_sourceArea->totalsLabel()->setText(SourceTotals::text(m_ctx.store().db()));
    m_sourceArea->updateLabel()->setText(u"更新时间:"_s + m_ctx.store().params().GetParam(1));
}

void TfrmMain::GetData_TB_Object(const QString& /*keyword*/)
{
    // The comparison fills the target list; until then only the update time is shown.
    m_targetArea->updateLabel()->setText(u"目标店铺更新时间:"_s + m_ctx.store().params().GetParam(2));
}
