#include "common/ReportListModel.h"

#include "common/Gbk.h"

#include <algorithm>
#include <numeric>

ReportListModel::ReportListModel(QList<ListColumn> columns, Options options, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_options(options)
{
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < r.cells.size() ? r.cells.at(index.column()) : QString();
    case Qt::CheckStateRole:
        if (m_options.checkable && index.column() == 0)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (!r.note.isEmpty())
            return noteColour();
        if (m_options.rowColours)
            return rowColour(index.row());
        return {};
    case Qt::ToolTipRole:
        if (!r.note.isEmpty())
            return r.note;
        return {};
    case Qt::ForegroundRole:
        if (r.highlighted)
            return QColor(Qt::red);
        return {};
    case KeyRole:
        return r.key;
    case ImageRole:
        return r.image;
    default:
        return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role != Qt::CheckStateRole || !m_options.checkable || index.column() != 0)
        return false;
    ListRow& row = m_rows[index.row()];
    row.checked = value.value<Qt::CheckState>() == Qt::Checked;
    if (!m_redFollowsCheck) {
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    row.highlighted = row.checked;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1),
                     {Qt::CheckStateRole, Qt::ForegroundRole});
    return true;
}

void ReportListModel::setNote(int row, const QString& note)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).note == note)
        return;
    m_rows[row].note = note;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole, Qt::ToolTipRole});
}

QColor ReportListModel::noteColour()
{
    // A pale amber: apart from the six row colours, and the row's red text still reads on it.
    return QColor(0xFF, 0xE0, 0x9E);
}

void ReportListModel::setRedFollowsCheck(bool on)
{
    if (m_redFollowsCheck == on)
        return;
    m_redFollowsCheck = on;
    if (!on || m_rows.isEmpty())
        return;
    for (ListRow& row : m_rows)
        row.highlighted = row.checked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void ReportListModel::setHeaderCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].caption == caption)
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_options.checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ReportListModel::setRows(QList<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ReportListModel::clear()
{
    setRows({});
}

void ReportListModel::removeRowsByIndex(QList<int> rowIndexes)
{
    std::sort(rowIndexes.begin(), rowIndexes.end(), std::greater<int>());
    rowIndexes.erase(std::unique(rowIndexes.begin(), rowIndexes.end()), rowIndexes.end());
    for (int r : rowIndexes) {
        if (r < 0 || r >= m_rows.size())
            continue;
        beginRemoveRows(QModelIndex(), r, r);
        m_rows.removeAt(r);
        endRemoveRows();
    }
}

void ReportListModel::setChecked(const QList<int>& rowIndexes, bool checked)
{
    if (!m_options.checkable || m_rows.isEmpty())
        return;
    if (rowIndexes.isEmpty()) {
        for (ListRow& row : m_rows)
            row.checked = checked;
    } else {
        for (int r : rowIndexes) {
            if (r >= 0 && r < m_rows.size())
                m_rows[r].checked = checked;
        }
    }
    if (!m_redFollowsCheck) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
        return;
    }
    for (ListRow& row : m_rows)
        row.highlighted = row.checked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole, Qt::ForegroundRole});
}

void ReportListModel::setRowColours(bool on)
{
    if (m_options.rowColours == on)
        return;
    m_options.rowColours = on;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void ReportListModel::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    QStringList& cells = m_rows[row].cells;
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void ReportListModel::sortRows(int column, bool descending)
{
    if (column < 0 || column >= m_columns.size() || m_rows.size() < 2)
        return;

    // Letters are folded before encoding so that the trail bytes of double-byte characters stay as they are.
    QList<QByteArray> keys;
    keys.reserve(m_rows.size());
    for (const ListRow& r : m_rows) {
        QString text = column < r.cells.size() ? r.cells.at(column) : QString();
        for (QChar& c : text) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(static_cast<char16_t>(c.unicode() + (u'a' - u'A')));
        }
        keys.append(Gbk::encode(text));
    }
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? keys.at(b) < keys.at(a) : keys.at(a) < keys.at(b); });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<ListRow> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPlace(m_rows.size());
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(std::move(m_rows[order.at(i)]));
        newPlace[order.at(i)] = i;
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(index(newPlace.at(old.row()), old.column()));
    changePersistentIndexList(from, to);
    m_rows = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QColor ReportListModel::rowColour(int rowIndex)
{
    static const QColor colours[6] = {
        QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
        QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255),
    };
    return colours[rowIndex % 6];
}

void numberRows(QList<ListRow>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].cells[0] = QString::number(i + 1);
}
