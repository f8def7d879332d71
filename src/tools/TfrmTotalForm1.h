#pragma once

#include <QDialog>
#include <functional>

class AppContext;
class QAction;
class QLabel;
class ReportListView;

// " 关联值检查工具": the key values of the committed association value that several source rows or several
// of the current account's target rows share (UniquenessCheck), so the user can put the codes right.
class TfrmTotalForm1 : public QDialog
{
    Q_OBJECT

public:
    // association: the committed association value, read at every showing.
    TfrmTotalForm1(AppContext& ctx, std::function<int()> association, QWidget* parent);

    ReportListView* sourceView() const { return m_source; }
    ReportListView* targetView() const { return m_target; }

    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportListView* newList(const QString& name, QAction*& copy);

    AppContext& m_ctx;
    std::function<int()> m_association;
    QLabel* m_uniqueCaption = nullptr;
    ReportListView* m_source = nullptr;
    ReportListView* m_target = nullptr;
    QAction* m_copySource = nullptr;
    QAction* m_copyTarget = nullptr;
};
