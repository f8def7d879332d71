#pragma once

#include "source/ListTag.h"

#include <QMainWindow>

class AccountBar;
class AppContext;
class Periphery;
class TfrmAbout;
class TfrmGuide;
class TipsTicker;
class BusyPanelWidget;
class QAction;
class QLabel;
class QPlainTextEdit;
class QTimer;
class SourcePane;
class RunLogWindow;
class RunRecorder;
class SyncPlan;
class SyncTray;
class TargetPane;
class TfrmSyncConfig;
class TfrmTB_Object;
class TfrmUploadHistory;
class TfrmTotalForm;
class TfrmTotalForm1;
class TfrmFromDownload;
class ShopOperations;
class WarehousePane;

// The main window: hosts the source pane, the target pane with the account bar and the warehouse tab,
// the debug view, the status bar and the floating busy panels, and builds the main menu from the panes'
// entries and its own.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Enables or disables both toolbars and both page controls together (while a list of the window loads).
    void EnableControl(bool enabled);
    // The program was started again: the window comes to the front (unless the sync plan keeps it in
    // the notification area).
    void bringToFront();

    SourcePane* sourcePane() const { return m_sourcePane; }
    TargetPane* targetPane() const { return m_targetPane; }
    AccountBar* accountBar() const { return m_accountBar; }
    SyncPlan* syncPlan() const { return m_syncPlan; }
    SyncTray* syncTray() const { return m_syncTray; }
    Periphery* periphery() const { return m_periphery; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* newAction(const QString& caption, const QString& name);
    void buildMenus();
    void buildStatusBar();
    void buildFloatingPanels();
    void wirePanes();
    void SetColor();

    void prepareFirstShow();
    void TimerFirstLoadTimer();
    void ExitClick();
    void OptimiseClick();
    void AboutClick();
    void toggleDebugView();
    void placeSourceBusyPanel();
    void placeTargetBusyPanel();
    // Opens the item-list configuration window for a list.
    void ConfigListClick(ListTag list);
    void loggedIn();
    void loggedOut();
    void wireSyncPlan();
    // A job's wait - a retry countdown, a call limit - shows in the status bar too.
    void wireCountdowns();
    // The statistics tools and the downloaded target data, each window created on first use and kept.
    void TotalToolClick();
    void UniqueToolClick();
    void DownloadedDataClick();
    // "上传记录(&R)...": the send journal's runs, created on first use and kept.
    void UploadHistoryClick();
    // "同步日志": opened from 操作, the tray and a notice; runLogId chooses an entry (0: the newest).
    void RunLogClick(qint64 runLogId = 0);
    // "设置同步计划(&P)...".
    void SyncConfigClick();
    // While the sync plan runs the window is out of sight: hidden when the tray icon stands for the program,
    // minimised when there is no notification area.
    void hideForSyncPlan();
    void restoreAfterSyncPlan();

    AppContext& m_ctx;
    SourcePane* m_sourcePane = nullptr;
    TargetPane* m_targetPane = nullptr;
    AccountBar* m_accountBar = nullptr;
    ShopOperations* m_operations = nullptr;
    WarehousePane* m_warehousePane = nullptr;
    QPlainTextEdit* m_debugView = nullptr;
    QLabel* m_tipPane = nullptr;
    QLabel* m_waitPane = nullptr;
    Periphery* m_periphery = nullptr;
    TipsTicker* m_tipsTicker = nullptr;
    TfrmAbout* m_aboutWindow = nullptr;
    TfrmGuide* m_guideWindow = nullptr;
    BusyPanelWidget* m_sourceBusyWidget = nullptr;
    BusyPanelWidget* m_targetBusyWidget = nullptr;
    QTimer* m_firstLoadTimer = nullptr;
    TfrmFromDownload* m_itemListWindow = nullptr;
    SyncPlan* m_syncPlan = nullptr;
    SyncTray* m_syncTray = nullptr;
    TfrmSyncConfig* m_syncConfigWindow = nullptr;
    TfrmTotalForm* m_totalForm = nullptr;
    TfrmTotalForm1* m_uniqueForm = nullptr;
    TfrmTB_Object* m_downloadedData = nullptr;
    TfrmUploadHistory* m_uploadHistory = nullptr;
    RunLogWindow* m_runLog = nullptr;
    RunRecorder* m_runRecorder = nullptr;
    QAction* m_syncRun = nullptr;
    QAction* m_syncCancel = nullptr;
    Qt::WindowStates m_stateBeforeSync;
    bool m_quitOnLastWindowClosed = true;
    bool m_hiddenForSync = false;
    bool m_firstShowDone = false;
};
