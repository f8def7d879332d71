#pragma once

#include <QDialog>

class AppContext;
class QPlainTextEdit;
class ReportListView;
class RunLogList;

// "同步日志": the run log's entries above, newest first, the chosen entry in full below. Not modal: the sync
// plan goes on while it is open, and it can be opened while the main window is hidden (from the tray).
class RunLogWindow : public QDialog
{
    Q_OBJECT

public:
    RunLogWindow(AppContext& ctx, QWidget* parent);

    RunLogList& list() const { return *m_list; }
    // Reads the log again and shows the window in front, the newest entry chosen.
    void showLog();
    // The entry with this id chosen, when it is listed.
    void choose(qint64 id);

private:
    void entryChosen();

    RunLogList* m_list;
    ReportListView* m_view;
    QPlainTextEdit* m_detail;
};
