#include "common/CsvPreviewModel.h"

#include <QColor>

#include <algorithm>

using namespace Qt::StringLiterals;

CsvPreviewModel::CsvPreviewModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent)
    , m_captions(std::move(captions))
    , m_columns(int(m_captions.size()))
{
}

QString CsvPreviewModel::badLineText()
{
    return u"(此行无法按所选编码读取)"_s;
}

void CsvPreviewModel::setLines(QList<Line> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_columns = int(m_captions.size());
    for (const Line& line : m_lines)
        m_columns = std::max(m_columns, int(line.fields.size()));
    endResetModel();
}

int CsvPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int CsvPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CsvPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (line.bad)
            return index.column() == 0 ? badLineText() : QString();
        return line.fields.value(index.column());
    case Qt::ForegroundRole:
        if (line.bad)
            return QColor(Qt::red);
        return {};
    default:
        return {};
    }
}

QVariant CsvPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < m_lines.size() ? QVariant(qlonglong(m_lines.at(section).number)) : QVariant();
    if (section < m_captions.size())
        return m_captions.at(section);
    return u"第 %1 列"_s.arg(section + 1);
}
