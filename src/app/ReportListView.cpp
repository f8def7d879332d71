#include "app/ReportListView.h"

#include "app/ReportListModel.h"

#include <QHeaderView>

ReportListView::ReportListView(ReportListModel* model, const QString& objectName, QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(objectName);
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    const auto& columns = model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width >= 0)
            setColumnWidth(c, columns.at(c).width);
    }
}
