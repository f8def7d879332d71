#pragma once

#include <QIcon>
#include <QList>
#include <QTreeView>

class ReportListModel;

// A report-style list: rows of columns, uniform row heights, whole-row and multiple selection, the
// column widths designed by the model's columns. A header click sorts the model by that column; one
// direction flag per list flips at every click, the first sort being descending.
class ReportListView : public QTreeView
{
    Q_OBJECT

public:
    // images: the icons shown in the first column by the rows' image index.
    ReportListView(ReportListModel* model, const QString& objectName, QWidget* parent, const QList<QIcon>& images = {});

    ReportListModel* listModel() const { return m_model; }
    // Model rows of the selected (highlighted) rows, in list order.
    QList<int> selectedRowNumbers() const;
    // The focused row, or -1.
    int focusedRow() const;

private:
    void headerClicked(int column);

    ReportListModel* m_model;
    bool m_nextDescending = true;
};
