#pragma once

#include <QDialog>

class AppContext;
class QPushButton;
class ReportListView;
class StockUndoJob;
class UploadHistory;

// "上传记录": the runs of the send journal above, the requests of the chosen run below, "已在店铺生效" and
// "未生效,重新发送" for an increment in doubt, and "撤销本次库存上传" for the newest stock upload. The undo asks,
// and its job runs on the main window's target panel once the window has closed.
class TfrmUploadHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmUploadHistory(AppContext& ctx, StockUndoJob& undo, QWidget* parent);

    UploadHistory& history() const { return *m_history; }
    // Reads the journal again and shows the window modally.
    void showModal();

signals:
    // The user resolved a doubt: the target list shows which rows the upload holds.
    void doubtResolved();

private:
    void runChosen();
    void entryChosen();
    void UndoClick();
    void resolve(bool applied);

    StockUndoJob& m_undoJob;
    UploadHistory* m_history;
    ReportListView* m_runs = nullptr;
    ReportListView* m_entries = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_applied = nullptr;
    QPushButton* m_notApplied = nullptr;
};
