#pragma once

#include <QDialog>

class AppContext;
class BusyPanel;
class BusyPanelWidget;
class ChunkedFill;
class QCheckBox;
class QLabel;
class QLineEdit;
class ReportListView;
struct ListRow;

// "目标店铺(我的店铺)已下载数据": every downloaded target row of the current account, matched or not, read
// only, with its own busy panel.
class TfrmTB_Object : public QDialog
{
    Q_OBJECT

public:
    TfrmTB_Object(AppContext& ctx, QWidget* parent);

    ReportListView* view() const { return m_view; }
    BusyPanel& busyPanel() const { return *m_busy; }

    // Loads the list for the keyword (as typed); nothing while the window's panel shows.
    void GetData_TB_Object(const QString& keyword);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void filled(const QList<ListRow>& rows);
    void placeBusyPanel();

    AppContext& m_ctx;
    BusyPanel* m_busy;
    BusyPanelWidget* m_busyWidget = nullptr;
    ChunkedFill* m_fill;
    ReportListView* m_view = nullptr;
    QLineEdit* m_keyword = nullptr;
    QCheckBox* m_first200 = nullptr;
    QLabel* m_total = nullptr;
};
