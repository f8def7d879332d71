#include "app/TfrmMain.h"

#include "accounts/AccountBar.h"
#include "app/Periphery.h"
#include "app/TfrmAbout.h"
#include "app/TfrmGuide.h"
#include "app/TipsTicker.h"
#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "operations/InventoryDownloadJob.h"
#include "operations/ListNowJob.h"
#include "operations/ListingJob.h"
#include "operations/PlannedListingJob.h"
#include "operations/PriceUpdateJob.h"
#include "operations/ShopOperations.h"
#include "operations/StockUndoJob.h"
#include "operations/StockUploadJob.h"
#include "operations/TfrmUploadHistory.h"
#include "operations/UploadHistory.h"
#include "operations/WarehousePane.h"
#include "source/AssociationValue.h"
#include "source/SourceArea.h"
#include "source/SourceDownloadJob.h"
#include "source/SourcePane.h"
#include "source/TfrmFromDownload.h"
#include "store/StoreMaintenance.h"
#include "store/TADOMain.h"
#include "sync/NoticeSender.h"
#include "sync/RunLogWindow.h"
#include "sync/RunRecorder.h"
#include "sync/SyncPlan.h"
#include "sync/SyncTray.h"
#include "sync/TfrmSyncConfig.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetArea.h"
#include "target/TargetDownloadJobs.h"
#include "target/TargetPane.h"
#include "target/TfrmTB_Object.h"
#include "tools/TfrmTotalForm.h"
#include "tools/TfrmTotalForm1.h"
#include "widgets/BusyPanelWidget.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int FirstLoadDelayMs = 200;
constexpr int TipsRefreshDelayMs = 1000;
// A plan that ran when the program ended resumes once the first loads and the keychain have had their time.
constexpr int PlanResumeDelayMs = 5000;
}

TfrmMain::TfrmMain(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    setObjectName(u"TfrmMain"_s);
    setWindowTitle(ProgramInfo::WindowCaption());
    resize(1180, 760);

    auto* central = new QWidget(this);
    central->setObjectName(u"_Central"_s);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sourcePane = new SourcePane(m_ctx, central);
    layout->addWidget(m_sourcePane);
    m_targetPane = new TargetPane(m_ctx, central);
    layout->addWidget(m_targetPane, 1);
    m_accountBar = new AccountBar(m_ctx, central, m_targetPane);
    m_targetPane->insertLeadingWidget(m_accountBar);
    m_warehousePane = new WarehousePane(m_ctx, m_targetPane->area());
    m_targetPane->area()->setWarehousePage(m_warehousePane);
    m_debugView = named(new QPlainTextEdit(central), u"_DebugView"_s);
    m_debugView->setReadOnly(true);
    m_debugView->setMaximumBlockCount(DebugLog::MaxLines);
    m_debugView->setFixedHeight(180);
    m_debugView->hide();
    layout->addWidget(m_debugView);
    setCentralWidget(central);

    m_periphery = new Periphery(m_ctx, this);
    connect(m_periphery, &Periphery::quitRequested, this, &QWidget::close);
    connect(m_periphery, &Periphery::guideRequested, this, [this](const QString& file) {
        if (!m_guideWindow)
            m_guideWindow = new TfrmGuide(this);
        m_guideWindow->showFile(file);
    });
    buildMenus();
    buildStatusBar();
    buildFloatingPanels();
    SetColor();
    wirePanes();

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

    // The credentials of the API record were filled at the start, the app secret read from where it is kept.

    m_firstLoadTimer = m_ctx.timing().makeTimer(this, FirstLoadDelayMs, true);
    connect(m_firstLoadTimer, &QTimer::timeout, this, &TfrmMain::TimerFirstLoadTimer);
}

TfrmMain::~TfrmMain() = default;

QAction* TfrmMain::newAction(const QString& caption, const QString& name)
{
    return named(new QAction(caption, this), name);
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"_MainMenu"_s);
    const auto add = [this](QMenu* menu, const QString& caption, const QString& name) {
        QAction* action = newAction(caption, name);
        menu->addAction(action);
        return action;
    };

    QMenu* file = named(bar->addMenu(u"文件(&F)"_s), u"_MenuFile"_s);
    m_syncRun = add(file, u"执行同步计划(&G)"_s, u"NSyncRun"_s);
    // Without a notification area the window is only minimised while the plan runs: this is the way to
    // cancel it then.
    m_syncCancel = add(file, u"取消执行同步计划"_s, u"NSyncCancel"_s);
    m_syncCancel->setVisible(false);
    connect(add(file, u"设置同步计划(&P)..."_s, u"NSyncConfig"_s), &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::window(), [this] { SyncConfigClick(); }));
    file->addAction(m_accountBar->appKeyMenuAction());
    file->addSeparator();
    connect(add(file, u"退出(&X)"_s, u"NExit"_s), &QAction::triggered, this, &TfrmMain::ExitClick);

    QMenu* view = named(bar->addMenu(u"视图(&V)"_s), u"_MenuView"_s);
    view->addAction(m_sourcePane->showSourceMenuAction());

    QMenu* operations = named(bar->addMenu(u"操作(&O)"_s), u"_MenuOperations"_s);
    operations->addAction(m_sourcePane->configMenuAction());
    operations->addAction(m_sourcePane->downloadMenuAction());
    operations->addSeparator();
    operations->addAction(m_accountBar->accountAdminMenuAction());
    operations->addActions(m_targetPane->menuActions());
    operations->addSeparator();
    // Read only: open also while a job runs (its undo asks for itself).
    connect(add(operations, u"上传记录(&R)..."_s, u"NUploadHistory"_s), &QAction::triggered, this,
            &TfrmMain::UploadHistoryClick);
    connect(add(operations, u"同步日志(&L)..."_s, u"NRunLog"_s), &QAction::triggered, this, [this] { RunLogClick(); });

    QMenu* tools = named(bar->addMenu(u"工具(&T)"_s), u"_MenuTools"_s);
    // The tools only read the store: never held back.
    connect(add(tools, u"源与目标宝贝检查统计工具(&C)"_s, u"NTotal"_s), &QAction::triggered, this,
            &TfrmMain::TotalToolClick);
    connect(add(tools, u"关联值自动检查工具(&O)"_s, u"NUniqueCheck"_s), &QAction::triggered, this,
            &TfrmMain::UniqueToolClick);
    tools->addSeparator();
    connect(add(tools, u"计算器(&C)"_s, u"NCalc"_s), &QAction::triggered, m_periphery, &Periphery::CalcClick);
    tools->addSeparator();
    connect(add(tools, u"对本机数据库进行优化..."_s, u"NOptimize"_s), &QAction::triggered, this,
            &TfrmMain::OptimiseClick);

    QMenu* help = named(bar->addMenu(u"帮助(&H)"_s), u"_MenuHelp"_s);
    connect(add(help, u"用户指南(&G)"_s, u"NGuide"_s), &QAction::triggered, m_periphery, &Periphery::GuideClick);
    connect(add(help, u"联机帮助(&H)"_s, u"NHelp"_s), &QAction::triggered, m_periphery, &Periphery::HelpClick);
    connect(add(help, u"官方网站(&K)"_s, u"NHome"_s), &QAction::triggered, m_periphery, &Periphery::HomeClick);
    connect(add(help, u"意见反馈(&F)"_s, u"NFeedback"_s), &QAction::triggered, m_periphery, &Periphery::FeedbackClick);
    help->addSeparator();
    connect(add(help, u"在线升级(&U)"_s, u"NUpgrade"_s), &QAction::triggered, m_periphery, &Periphery::UpgradeClick);
    connect(add(help, u"关于(&A)..."_s, u"NAbout"_s), &QAction::triggered, this, &TfrmMain::AboutClick);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"_StatusBar"_s);
    bar->addWidget(named(new QLabel(u"版本:"_s + ProgramInfo::VersionText(), bar), u"_StatusVersion"_s));
    m_tipPane = named(new QLabel(bar), u"_StatusTip"_s);
    bar->addWidget(m_tipPane);
    m_tipsTicker = named(new TipsTicker(m_ctx.timing(), bar), u"_StatusScroll"_s);
    bar->addWidget(m_tipsTicker, 1);
    connect(m_periphery, &Periphery::tipsRead, m_tipsTicker, &TipsTicker::setText);
    auto* glyph = named(new QToolButton(bar), u"_TipsGlyph"_s);
    glyph->setText(u"?"_s);
    glyph->setAutoRaise(true);
    glyph->setToolTip(u"点击显示更新日记详情"_s);
    connect(glyph, &QToolButton::clicked, m_periphery, &Periphery::TipsDetailClick);
    // A job that waits (a retry countdown, a call limit) says how long, also when its panel is out of sight.
    m_waitPane = named(new QLabel(bar), u"_StatusWait"_s);
    m_waitPane->setStyleSheet(u"color: rgb(255, 0, 0);"_s);
    m_waitPane->hide();
    bar->addPermanentWidget(m_waitPane);
    bar->addPermanentWidget(glyph);
    // A command that waits for other work says so for as long as it waits.
    connect(&m_ctx.coordinator(), &WorkCoordinator::commandQueued, bar,
            [bar](const QString& text) { bar->showMessage(text); });
    connect(&m_ctx.coordinator(), &WorkCoordinator::queueEmptied, bar, &QStatusBar::clearMessage);
}

void TfrmMain::buildFloatingPanels()
{
    QWidget* central = centralWidget();
    m_sourceBusyWidget = named(new BusyPanelWidget(m_ctx.sourceBusy(), central), u"_BusyPanel1"_s);
    m_targetBusyWidget = named(new BusyPanelWidget(m_ctx.targetBusy(), central), u"_BusyPanel2"_s);
    connect(&m_ctx.sourceBusy(), &BusyPanel::shown, this, &TfrmMain::placeSourceBusyPanel);
    connect(&m_ctx.targetBusy(), &BusyPanel::shown, this, &TfrmMain::placeTargetBusyPanel);
}

void TfrmMain::wirePanes()
{
    connect(m_sourcePane, &SourcePane::upgradeRequested, m_periphery, &Periphery::UpgradeClick);
    connect(m_sourcePane, &SourcePane::totalToolRequested, this, &TfrmMain::TotalToolClick);
    connect(m_sourcePane, &SourcePane::uniqueToolRequested, this, &TfrmMain::UniqueToolClick);
    connect(m_targetPane, &TargetPane::totalToolRequested, this, &TfrmMain::TotalToolClick);
    connect(m_targetPane, &TargetPane::uniqueToolRequested, this, &TfrmMain::UniqueToolClick);
    connect(m_targetPane, &TargetPane::downloadedDataRequested, this, &TfrmMain::DownloadedDataClick);
    connect(m_sourcePane, &SourcePane::configListRequested, this, &TfrmMain::ConfigListClick);
    connect(m_targetPane, &TargetPane::configListRequested, this, &TfrmMain::ConfigListClick);
    connect(&m_ctx.coordinator(), &WorkCoordinator::mainListLoadingChanged, this,
            [this](bool loading) { EnableControl(!loading); });
    connect(m_sourcePane, &SourcePane::targetRefreshRequested, this,
            [this] { m_targetPane->GetData_TB_Object(QString()); });

    connect(m_targetPane, &TargetPane::associationChanged, this, [this](int index) {
        m_sourcePane->setAssociation(index);
        m_tipPane->setText(AssociationValue::tipText(index));
    });
    connect(m_targetPane, &TargetPane::shortAuthorizationRequested, m_accountBar, &AccountBar::UserGradeClick);
    connect(m_targetPane->area()->checkLoginOption(), &QCheckBox::toggled, m_accountBar, &AccountBar::setCheckLogin);

    connect(m_accountBar, &AccountBar::loggedIn, this, &TfrmMain::loggedIn);
    connect(m_accountBar, &AccountBar::loggedOut, this, &TfrmMain::loggedOut);
    connect(m_accountBar, &AccountBar::shortAuthorizationObtained, this,
            [this] { m_targetPane->setPriceUpdateEnabled(true); });
    connect(m_accountBar, &AccountBar::targetRefreshRequested, m_targetPane, &TargetPane::GetData_TB_Object);
    connect(m_accountBar, &AccountBar::accountChosen, this,
            [this] { m_targetPane->GetData_TB_Object(m_targetPane->keyword()); });

    m_operations = new ShopOperations(m_ctx, *m_targetPane->area()->targetModel(), m_targetPane->selectors(), this);
    connect(m_targetPane, &TargetPane::uploadRequested, m_operations, &ShopOperations::UploadClick);
    connect(m_targetPane, &TargetPane::priceUpdateRequested, m_operations, &ShopOperations::updatepriceClick);
    connect(m_targetPane, &TargetPane::listingRequested, m_operations, &ShopOperations::listingClick);
    connect(m_targetPane, &TargetPane::delistingRequested, m_operations, &ShopOperations::delistingClick);
    connect(m_targetPane, &TargetPane::cancelRequested, m_operations, &ShopOperations::cancel);
    connect(m_targetPane, &TargetPane::cancelRequested, m_warehousePane, &WarehousePane::cancelJobs);
    connect(m_targetPane->area(), &QTabWidget::currentChanged, m_warehousePane, [this](int page) {
        if (page == TargetArea::WarehousePage)
            m_warehousePane->pageShown();
    });
    connect(m_operations, &ShopOperations::listReloadRequested, this,
            [this] { m_targetPane->GetData_TB_Object(QString()); });
    wireSyncPlan();
    wireCountdowns();
}

void TfrmMain::wireCountdowns()
{
    const QList<TopJob*> jobs{&m_sourcePane->downloadJob(),    &m_targetPane->downloadByCode(),
                              &m_targetPane->downloadByList(), &m_operations->upload(),
                              &m_operations->priceUpdate(),    &m_operations->listing(),
                              &m_operations->delisting(),      &m_operations->undo(),
                              &m_warehousePane->downloadJob(), &m_warehousePane->plannedListingJob(),
                              &m_warehousePane->listNowJob()};
    for (TopJob* job : jobs) {
        connect(job, &TopJob::countdownChanged, m_waitPane, [this, job](const QString& text) {
            m_waitPane->setText(text.isEmpty() ? QString() : job->work().name + u": "_s + text);
            m_waitPane->setVisible(!text.isEmpty());
        });
    }
}

void TfrmMain::wireSyncPlan()
{
    SyncPlan::Seams seams;
    seams.accountText = [this] { return m_accountBar->accountText(); };
    seams.uploadEnabled = [this] { return m_targetPane->isUploadEnabled(); };
    seams.modalWindowOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    m_syncPlan = new SyncPlan(m_ctx, std::move(seams), this);
    m_syncPlan->setJobs(m_sourcePane->downloadJob(), m_operations->upload(),
                        QList<TopJob*>{&m_targetPane->downloadByCode(), &m_targetPane->downloadByList()});
    m_syncTray = new SyncTray(m_ctx, *m_syncPlan, this);
    m_syncPlan->setNoticeSender(new NoticeSender(m_ctx, m_syncPlan));
    connect(m_syncTray, &SyncTray::runLogRequested, this, &TfrmMain::RunLogClick);
    connect(m_accountBar, &AccountBar::loggedIn, m_syncPlan, &SyncPlan::noteLogin);
    // The user's own downloads and uploads in the run log; the plan writes its runs itself.
    m_runRecorder = new RunRecorder(m_ctx,
                                    {&m_sourcePane->downloadJob(), &m_targetPane->downloadByCode(),
                                     &m_targetPane->downloadByList(), &m_operations->upload(),
                                     &m_operations->priceUpdate(), &m_operations->undo()},
                                    this);
    // The upload guard counts the whole shop as the target list pairs it.
    m_operations->upload().setPairing([this] { return m_targetPane->comparisonOptions(QString()); });
    // The plan resumed at the start needs a session: the login fills in the stored password by itself.
    connect(m_syncPlan, &SyncPlan::loginRequested, m_accountBar, &AccountBar::logInQuietly);

    connect(m_syncRun, &QAction::triggered, m_syncPlan, [this] { m_syncPlan->start(); });
    connect(m_syncCancel, &QAction::triggered, m_syncPlan, &SyncPlan::cancel);
    connect(m_syncPlan, &SyncPlan::stateChanged, this, [this](SyncPlan::State state) {
        const bool active = state != SyncPlan::State::Inactive;
        m_syncRun->setEnabled(!active);
        m_syncCancel->setVisible(active);
        if (!active)
            setWindowTitle(ProgramInfo::WindowCaption());
    });
    // Without a notification area the minimised window's caption is where the plan's state can be seen:
    // all of the hint, the times of the last download and upload included, on one line.
    connect(m_syncPlan, &SyncPlan::hintChanged, this, [this](const QString& hint) {
        if (!SyncTray::isAvailable() && m_syncPlan->isActive())
            setWindowTitle(ProgramInfo::WindowCaption() + u" - "_s + hint.split(u"\r\n"_s).join(u"  "_s));
    });
    connect(m_syncPlan, &SyncPlan::targetListRequested, m_targetPane, &TargetPane::showStockDifferences);
    // Without a notification area no balloon tells of a stopped run: the window comes back, its caption
    // saying why, and the plan's cancel is in its menu.
    connect(m_syncPlan, &SyncPlan::notified, this, [this] {
        if (!SyncTray::isAvailable() && isMinimized())
            showNormal();
    });
    connect(m_syncPlan, &SyncPlan::windowMinimiseRequested, this, &TfrmMain::hideForSyncPlan);
    connect(m_syncPlan, &SyncPlan::windowRestoreRequested, this, &TfrmMain::restoreAfterSyncPlan);
}

void TfrmMain::SetColor()
{
    // Icon bar, menu, selection and selection frame colours of the menus and both toolbars.
    setStyleSheet(u"QMenuBar { background-color: rgb(246,246,246); }"
                  u"QMenuBar::item:selected { background-color: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
                  u"QMenu { background-color: rgb(246,246,246); }"
                  u"QMenu::icon { background-color: rgb(233,238,238); }"
                  u"QMenu::item:selected { background-color: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
                  u"QToolBar QToolButton:hover, #_AccountBar QToolButton:hover { background-color: rgb(237,128,128); "
                  u"border: 1px solid rgb(168,4,4); }"_s);
}

void TfrmMain::EnableControl(bool enabled)
{
    m_sourcePane->setControlsEnabled(enabled);
    m_targetPane->setControlsEnabled(enabled);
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
    UploadHistory::pruneOld(m_ctx);
    RunRecorder::pruneOld(m_ctx);
    m_warehousePane->prepareFirstShow(m_ctx.clock().now().date());
    m_sourcePane->prepareFirstShow();
    m_targetPane->prepareFirstShow();
    m_firstLoadTimer->start();
    m_ctx.timing().singleShot(TipsRefreshDelayMs, m_periphery, [this] { m_periphery->refreshTips(); });
}

void TfrmMain::TimerFirstLoadTimer()
{
    m_sourcePane->firstLoad();
    m_accountBar->GetUserList();
    m_targetPane->GetData_TB_Object(QString());
    // A plan that ran when the program last ended goes on, once the lists and the keychain have answered.
    m_ctx.timing().singleShot(PlanResumeDelayMs, m_syncPlan, [this] { m_syncPlan->resumeAtStart(); });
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

void TfrmMain::AboutClick()
{
    if (!m_aboutWindow)
        m_aboutWindow = new TfrmAbout(m_ctx.endpoints(), this);
    m_aboutWindow->showCentredOn(this);
}

void TfrmMain::toggleDebugView()
{
    m_ctx.debugLog().toggle();
}

void TfrmMain::placeSourceBusyPanel()
{
    const QSize panel = m_sourceBusyWidget->size();
    const QRect area = m_sourcePane->isListShown() ? m_sourcePane->area()->geometry().translated(m_sourcePane->pos())
                                                   : centralWidget()->rect();
    m_sourceBusyWidget->move(area.left() + (area.width() - panel.width()) / 2,
                             area.top() + std::max(0, (area.height() - panel.height()) / 2));
}

void TfrmMain::placeTargetBusyPanel()
{
    const QSize panel = m_targetBusyWidget->size();
    const QRect area = m_targetPane->area()->geometry().translated(m_targetPane->pos());
    m_targetBusyWidget->move(area.left() + (area.width() - panel.width()) / 2, area.top() + panel.height() / 2);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_accountBar->centreLoginPanel();
}

void TfrmMain::ConfigListClick(ListTag list)
{
    if (!m_itemListWindow)
        m_itemListWindow = new TfrmFromDownload(m_ctx, this);
    // The window's caption is the caption of the toolbar button.
    const QString caption = list == ListTag::Source ? u"配置源下载源(对方店铺)"_s : u"配置目标下载源(我的店铺)"_s;
    m_itemListWindow->openForList(list, caption, m_accountBar->isLoggedIn());
}

void TfrmMain::loggedIn()
{
    m_targetPane->area()->targetModel()->clear();
    m_targetPane->setShopActionsEnabled(true);
    m_warehousePane->setShopActionsEnabled(true);
}

void TfrmMain::loggedOut()
{
    m_targetPane->setShopActionsEnabled(false);
    m_warehousePane->setShopActionsEnabled(false);
}

void TfrmMain::SyncConfigClick()
{
    if (!m_syncConfigWindow)
        m_syncConfigWindow = new TfrmSyncConfig(m_ctx, this);
    m_syncConfigWindow->showModal();
}

void TfrmMain::hideForSyncPlan()
{
    m_stateBeforeSync = windowState() & ~Qt::WindowMinimized;
    if (!SyncTray::isAvailable()) {
        showMinimized();
        return;
    }
    // A message box closed while the window is hidden must not end the program.
    m_quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    m_hiddenForSync = true;
    hide();
}

void TfrmMain::bringToFront()
{
    if (m_hiddenForSync)
        return;
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfrmMain::restoreAfterSyncPlan()
{
    setWindowState(m_stateBeforeSync);
    show();
    raise();
    activateWindow();
    if (std::exchange(m_hiddenForSync, false))
        QApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
}

void TfrmMain::TotalToolClick()
{
    if (!m_totalForm)
        m_totalForm = new TfrmTotalForm(m_ctx, this);
    m_totalForm->exec();
}

void TfrmMain::UniqueToolClick()
{
    if (!m_uniqueForm)
        m_uniqueForm = new TfrmTotalForm1(
            m_ctx, [this] { return m_targetPane->selectors().association(); }, this);
    m_uniqueForm->exec();
}

void TfrmMain::UploadHistoryClick()
{
    if (!m_uploadHistory) {
        m_uploadHistory = new TfrmUploadHistory(m_ctx, m_operations->undo(), this);
        connect(m_uploadHistory, &TfrmUploadHistory::doubtResolved, this,
                [this] { m_targetPane->GetData_TB_Object(m_targetPane->keyword()); });
    }
    m_uploadHistory->showModal();
}

void TfrmMain::RunLogClick(qint64 runLogId)
{
    if (!m_runLog)
        m_runLog = new RunLogWindow(m_ctx, this);
    m_runLog->showLog();
    if (runLogId != 0)
        m_runLog->choose(runLogId);
    m_syncTray->troubleSeen();
}

void TfrmMain::DownloadedDataClick()
{
    if (!m_downloadedData)
        m_downloadedData = new TfrmTB_Object(m_ctx, this);
    m_downloadedData->exec();
}
