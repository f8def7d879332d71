#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The first lines of a CSV file as an import reads them, one row per line split into its fields, under the
// captions of the fields the import expects. A line beyond them gets a column of its own, so that a line with
// a field too many shows as one. A line the chosen encoding cannot read shows as such, in red.
class CsvPreviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Line
    {
        qsizetype number = 0; // in the file, from 1
        QStringList fields;
        bool bad = false;
    };

    explicit CsvPreviewModel(QStringList captions, QObject* parent = nullptr);

    static QString badLineText();

    void setLines(QList<Line> lines);
    const QList<Line>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<Line> m_lines;
    int m_columns = 0;
};
