#pragma once

#include <QDialog>

class AppContext;
class QCheckBox;
class ReportListModel;
class ReportListView;

// "源与目标宝贝检查统计工具": the SKU rows per main merchant code of the source and of the current account's
// target side by side; a double click shows one code's rows. Read-only over the store (SourceTargetCheck).
class TfrmTotalForm : public QDialog
{
    Q_OBJECT

public:
    TfrmTotalForm(AppContext& ctx, QWidget* parent);

    ReportListView* summaryView() const { return m_summary; }
    ReportListView* sourceView() const { return m_source; }
    ReportListView* targetView() const { return m_target; }

    // Builds the summary (each showing does).
    void buildSummary();
    // The details of a summary row.
    void showDetails(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportListView* newList(const QString& name, int columns);
    // What a copy item does when the selected rows give no text.
    enum class EmptyCopy { KeepClipboard, PutEmpty };
    void addCopyItem(ReportListView* view, const QString& caption, const QString& name, int column, EmptyCopy empty);

    AppContext& m_ctx;
    ReportListView* m_summary = nullptr;
    ReportListView* m_source = nullptr;
    ReportListView* m_target = nullptr;
    QCheckBox* m_only = nullptr;
};
