#pragma once

#include <QDialog>

class AppContext;
class QPushButton;
class ReportListView;
class StockUndoJob;
class UploadHistory;

// "上传记录": the runs of the send journal above, the requests of the chosen run below, and
// "撤销本次库存上传" for the newest stock upload. The undo asks, and its job runs on the main window's
// target panel once the window has closed.
class TfrmUploadHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmUploadHistory(AppContext& ctx, StockUndoJob& undo, QWidget* parent);

    UploadHistory& history() const { return *m_history; }
    // Reads the journal again and shows the window modally.
    void showModal();

private:
    void runChosen();
    void UndoClick();

    StockUndoJob& m_undoJob;
    UploadHistory* m_history;
    ReportListView* m_runs = nullptr;
    ReportListView* m_entries = nullptr;
    QPushButton* m_undo = nullptr;
};
