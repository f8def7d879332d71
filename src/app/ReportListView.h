#pragma once

#include <QTreeView>

class ReportListModel;

// A report-style list: rows of columns, uniform row heights, whole-row and multiple selection, the
// column widths designed by the model's columns.
class ReportListView : public QTreeView
{
    Q_OBJECT

public:
    ReportListView(ReportListModel* model, const QString& objectName, QWidget* parent);
};
