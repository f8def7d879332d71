#pragma once

#include <QMainWindow>

class AppContext;
class BusyPanel;
class ChunkedFill;
class LoginFlow;
class LoginPanels;
class SourceDownloadJob;
class TfrmAccountAdmin;
class TfrmAppKey;
class TfrmFromDownload;
class BusyPanelWidget;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class SourceArea;
class TargetArea;
struct ListRow;

// The main window: menus, the source and target toolbars and page controls, the debug view, the status
// bar and the floating busy panels. Commands of later subsystems are wired here to their windows and
// jobs.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Enables or disables both toolbars and both page controls together (while a list fills).
    void EnableControl(bool enabled);
    bool isSourceListShown() const;

    // The committed association value and stock update mode.
    int committedAssociation() const { return m_committedAssociation; }
    int committedStockMode() const { return m_committedStockMode; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* action(const QString& caption, const QString& name);
    // A new action added to a menu or toolbar.
    QAction* add(QWidget* to, const QString& caption, const QString& name);
    void buildMenus();
    QToolBar* buildSourceToolbar();
    QWidget* buildTargetToolbar();
    void buildStatusBar();
    void buildFloatingPanels();
    void SetColor();

    void prepareFirstShow();
    void TimerFirstLoadTimer();
    void commitAssociation(int index);
    void commitStockMode(int index);
    // Asks before a selector leaves its committed entry; puts it back when the change is refused.
    bool confirmSelectorChange(QComboBox* box, int committed, int index, const QString& question);
    void UniqidChange(int index);
    void UpgradeStockChange(int index);

    void ShowSourceClick();
    void ExitClick();
    void BusyCancelClick(BusyPanel& panel);
    void OptimiseClick();
    void SimpleSkuClick(bool checked);
    void toggleDebugView();
    void placeBusyPanel1();
    void placeBusyPanel2();
    void centreLoginPanel();
    QString targetKeyword() const;

    void buildSourceListMenu();
    void DownloadSourceClick();
    // Opens the item-list configuration window for the source (0) or target (1) list.
    void ConfigListClick(int listTag);
    void _AccountAdminClick();
    void AppKeyClick();
    // Reloads the account selector and the current account.
    void GetUserList();
    void _usersClick(int index);
    // The login panels and flow are created at the first login: until then no browser runs.
    LoginFlow& loginFlow();
    void LoginClick();
    void UserGradeClick();
    void setShopActionsEnabled(bool enabled);
    void loggedIn();
    void loggedOut();
    void RefreshSourceClick();
    void SearchSourceClick();
    void DeleteSourceRowsClick();
    void ClearSourceClick();
    void sourceListFilled(const QList<ListRow>& rows);
    void sourceListFailed(const QString& error);

    // Fills the source list from the store for the chosen filter and the keyword.
    void GetData_TB_Source(const QString& keyword);
    void GetTotal_Source();
    // Hook of the comparison, which fills the target list.
    void GetData_TB_Object(const QString& keyword);

    AppContext& m_ctx;
    SourceArea* m_sourceArea = nullptr;
    TargetArea* m_targetArea = nullptr;
    QToolBar* m_sourceToolbar = nullptr;
    QWidget* m_targetToolbar = nullptr;
    QComboBox* m_uniqid = nullptr;
    QComboBox* m_upgradeStock = nullptr;
    QComboBox* m_users = nullptr;
    QPlainTextEdit* m_debugView = nullptr;
    QLabel* m_tipPane = nullptr;
    BusyPanelWidget* m_busyPanel1 = nullptr;
    BusyPanelWidget* m_busyPanel2 = nullptr;
    QTimer* m_firstLoadTimer = nullptr;
    ChunkedFill* m_sourceFill = nullptr;
    SourceDownloadJob* m_sourceJob = nullptr;
    TfrmFromDownload* m_itemListWindow = nullptr;
    TfrmAccountAdmin* m_accountWindow = nullptr;
    TfrmAppKey* m_appKeyWindow = nullptr;
    LoginPanels* m_loginPanels = nullptr;
    LoginFlow* m_loginFlow = nullptr;
    QAction* m_showSourceButton = nullptr;
    QAction* m_showSourceMenu = nullptr;
    QAction* m_refreshSource = nullptr;
    bool m_firstShowDone = false;
    int m_committedAssociation = 0;
    int m_committedStockMode = 0;
};
