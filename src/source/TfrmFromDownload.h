#pragma once

#include "source/ItemListPresenter.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class AppContext;
class BusyPanel;
class BusyPanelWidget;
class ChunkedFill;
class OnsaleDownloadJob;
class GroupFilterBox;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class ReportListModel;
class ReportListView;
class TfrmFormAddURL;
class TfrmMoveToGroup;
struct ListRow;

// The item-list configuration window: edits the source list or the target list of TB_URL, its groups,
// check marks and custom merchant codes. Created once and reused for both lists. Its rules live in
// ItemListPresenter; the window shows the list and what the presenter returns.
class TfrmFromDownload : public QDialog
{
    Q_OBJECT

public:
    TfrmFromDownload(AppContext& ctx, QWidget* parent);
    ~TfrmFromDownload() override;

    // Sets the window up for a list and shows it modally. loggedIn enables the on-sale download (target list).
    void openForList(ListTag list, const QString& caption, bool loggedIn);
    // The opening steps without showing: captions, group filter, totals and a list reload.
    void setupForList(ListTag list, const QString& caption, bool loggedIn);

    ListTag listTag() const { return m_presenter.list(); }
    BusyPanel& busyPanel() const { return *m_busy; }
    ReportListModel* listModel() const { return m_model; }
    OnsaleDownloadJob* onsaleDownload() const { return m_onsaleDownload; }

    // Reloads the list from the store, read in slices across turns of the event loop while the busy panel
    // shows. A reload asked while one runs replaces it; one asked while the on-sale download runs waits.
    void GetDataList();
    void GetGroupList();
    void GetTotal();

    // Opens a stored item address; tests replace the system's handler.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_urlOpener = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* newAction(QWidget* to, const QString& caption, const QString& name);
    QToolBar* buildToolbar();
    QWidget* buildFilterBar();
    QWidget* buildBottomBar();
    void buildContextMenu();

    ItemListFilter currentFilter() const;
    void listFilled(const QList<ListRow>& rows);
    void listFailed(const QString& error);
    void fillList();
    void endFill();
    // The list may be changed now; otherwise the user is told what holds it.
    // A slot that runs command as an edit of the window's lists, or says why it cannot run now.
    std::function<void()> edit(std::function<void()> command);
    bool mayEdit();
    void enableControls(bool enabled);
    void placeBusyPanel();

    QList<ItemListPresenter::SelectedRow> selectedRows() const;
    ItemListPresenter::SelectedRow rowAt(int row) const;
    // The focused row when it is selected, else the first selected row; -1 when none.
    int focusedRow() const;
    // Shows what a command asks for.
    void apply(ItemListPresenter::After after);

    void NewGroupClick();
    void SearchAddClick();
    void SaveConfigClick();
    void CheckAllClick(bool checked);
    void CheckSelectedClick(bool checked);
    void CustomCodeClick();
    void MoveToGroupClick();
    void CopyClick(int column);
    void OpenPageClick();

    AppContext& m_ctx;
    ItemListPresenter m_presenter;
    BusyPanel* m_busy;
    OnsaleDownloadJob* m_onsaleDownload;
    ChunkedFill* m_fill;
    BusyPanelWidget* m_busyWidget = nullptr;
    ReportListModel* m_model = nullptr;
    ReportListView* m_view = nullptr;
    QToolBar* m_toolbar = nullptr;
    QWidget* m_filterBar = nullptr;
    QWidget* m_bottomBar = nullptr;
    GroupFilterBox* m_groupFilter = nullptr;
    QCheckBox* m_checkAll = nullptr;
    QLineEdit* m_keyword = nullptr;
    QCheckBox* m_lacksFilter = nullptr;
    QLabel* m_total = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_searchAdd = nullptr;
    QAction* m_downloadOnsale = nullptr;
    QAction* m_setCodeEmpty = nullptr;
    QAction* m_generateCodes = nullptr;
    QAction* m_codesFromTitles = nullptr;
    TfrmMoveToGroup* m_moveDialog = nullptr;
    TfrmFormAddURL* m_addDialog = nullptr;
    std::function<void(const QUrl&)> m_urlOpener;
};
