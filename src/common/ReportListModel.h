#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// One column of a report list: its caption and its designed width in pixels (-1: the view's default).
struct ListColumn
{
    QString caption;
    int width = -1;
};

// One row: the column texts, the store row's key carried unseen, the check mark, the image index and
// whether its text is drawn in red.
struct ListRow
{
    QStringList cells;
    qint64 key = 0;
    bool checked = false;
    int image = -1;
    bool highlighted = false;
    // A note on the row (a doubt that holds it, say): shown as its tooltip, the row in its own colour.
    QString note;
};

// Writes the running number, from 1, into the first cell of each row (lists whose first column is "序号"
// or "NO").
void numberRows(QList<ListRow>& rows);

// The model behind every report list of the program. The row order is the display order; views never
// hold rows of their own.
class ReportListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the store row's Uniqid
        ImageRole, // image index, -1 for none
    };

    struct Options
    {
        bool checkable = false; // a check box in the first column
        bool rowColours = false; // six background colours by row index
    };

    ReportListModel(QList<ListColumn> columns, Options options, QObject* parent = nullptr);

    const QList<ListColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ListRow& row(int r) const { return m_rows.at(r); }
    const QList<ListRow>& rows() const { return m_rows; }
    void setRows(QList<ListRow> rows);
    void clear();
    void removeRowsByIndex(QList<int> rowIndexes);
    // Turns the six row colours on or off (a window that shows two lists in turn).
    void setRowColours(bool on);
    // Checks or unchecks the rows with these indexes (all rows when empty) in one change.
    void setChecked(const QList<int>& rowIndexes, bool checked);
    // A row's text is red exactly while it is checked (the target list in incremental mode), whoever changes
    // the check mark afterwards.
    void setRedFollowsCheck(bool on);
    // A column whose caption follows a setting (a tool's grouping column).
    void setHeaderCaption(int column, const QString& caption);
    // Replaces one cell's text in place (the row keeps its place, selection and check mark).
    void setCell(int row, int column, const QString& text);
    void setNote(int row, const QString& note);
    // Sorts the rows by one column's text, compared as GBK bytes without regard to ASCII letter case; rows
    // with equal texts keep their order. A missing text counts as empty. Selection follows the rows.
    void sortRows(int column, bool descending);

    // The background of the list rows: six colours cycled by row index.
    static QColor rowColour(int rowIndex);
    // The background of a row with a note.
    static QColor noteColour();

private:
    QList<ListColumn> m_columns;
    Options m_options;
    QList<ListRow> m_rows;
    bool m_redFollowsCheck = false;
};
