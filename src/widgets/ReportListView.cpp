/*
 * Shows a ReportListModel as a flat, read-only, row-selecting tree view. Given images, it wraps
 * the model in an identity proxy that turns each row's ImageRole index into a column-0 icon. The
 * view's row numbers therefore match the model's. Column widths come from the model's column list.
 * A header click asks the model itself to sort, with the direction flipping on each click.
 */
#include "widgets/ReportListView.h"

#include "common/ReportListModel.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <algorithm>

namespace {
// Shows the rows' image index as an icon.
class ImageProxy : public QIdentityProxyModel
{
public:
    ImageProxy(QList<QIcon> images, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_images(std::move(images))
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 0) {
            // ImageRole holds an index into the image list; a negative or too large index shows no
            // icon.
            const int image = QIdentityProxyModel::data(index, ReportListModel::ImageRole).toInt();
            if (image >= 0 && image < m_images.size())
                return m_images.at(image);
            return {};
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QList<QIcon> m_images;
};
} // namespace

ReportListView::ReportListView(ReportListModel* model, const QString& objectName, QWidget* parent,
                               const QList<QIcon>& images)
    : QTreeView(parent)
    , m_model(model)
{
    setObjectName(objectName);
    // Without images no proxy is needed and the view shows the model directly.
    if (images.isEmpty()) {
        setModel(model);
    } else {
        auto* proxy = new ImageProxy(images, this);
        proxy->setSourceModel(model);
        setModel(proxy);
    }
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
    header()->setSectionsClickable(true);
    const auto& columns = model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // A negative width keeps the header's default width for that column.
        if (columns.at(c).width >= 0)
            setColumnWidth(c, columns.at(c).width);
    }
    connect(header(), &QHeaderView::sectionClicked, this, &ReportListView::headerClicked);
}

QList<int> ReportListView::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows follows the order of selection, so the rows are sorted to give callers
    // top-to-bottom order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ReportListView::focusedRow() const
{
    const QModelIndex current = currentIndex();
    // -1 when no row has the focus.
    return current.isValid() ? current.row() : -1;
}

void ReportListView::headerClicked(int column)
{
    m_model->sortRows(column, m_nextDescending);
    // One flag serves every column, so a click on another column takes the direction after the
    // last click, whichever column that was.
    m_nextDescending = !m_nextDescending;
}
