#include "store/RowDeletion.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace RowDeletion {

namespace {
QString tableName(Table table)
{
    switch (table) {
    case Table::Source:
        return u"TB_Source"_s;
    case Table::Target:
        return u"TB_Object"_s;
    case Table::Price:
        return u"TB_Source_Price"_s;
    case Table::Stock:
        return u"TB_Source_Stock"_s;
    case Table::Inventory:
        return u"TB_Object_Inventory"_s;
    }
    return QString();
}
} // namespace

void deleteRows(const QSqlDatabase& db, Table table, const QList<qint64>& keys)
{
    QJsonArray array;
    for (qint64 key : keys)
        array.append(key);
    const QString name = tableName(table);
    SqlUtil::exec(db, u"DELETE FROM "_s + name + u" WHERE Uniqid IN (SELECT value FROM json_each(?))"_s,
                  {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))});
}

Outcome deleteAsked(Prompt& prompt, const QSqlDatabase& db, Table table, Cells cells, ReportListModel& list,
                    const QList<int>& selected)
{
    if (selected.isEmpty()) {
        prompt.warning(u"请选择要删除的项"_s);
        return Outcome::NothingSelected;
    }
    // The rows are named by their keys before the question: the list may be read again while it is open,
    // and a row number would then name another row.
    QList<qint64> keys;
    for (int row : selected) {
        if (row >= 0 && row < list.rowCount())
            keys << list.row(row).key;
    }
    if (keys.isEmpty()) {
        prompt.warning(u"请选择要删除的项"_s);
        return Outcome::NothingSelected;
    }
    const ListRow& first = list.row(selected.first());
    QString question;
    if (keys.size() > 1) {
        question = u"是否要删除选中的 "_s + QString::number(keys.size()) + u" 条记录"_s;
    } else {
        question = u"是否要删除:"_s + first.cells.value(cells.first);
        if (cells.second >= 0)
            question += u'.' + first.cells.value(cells.second);
    }
    if (!prompt.ask(question))
        return Outcome::Kept;
    if (!StoreGuard::run(prompt, [&] { deleteRows(db, table, keys); }))
        return Outcome::Kept;
    // The list as it is now: the rows of those keys, wherever they are.
    const QSet<qint64> gone(keys.cbegin(), keys.cend());
    QList<int> rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (gone.contains(list.row(r).key))
            rows << r;
    }
    list.removeRowsByIndex(rows);
    return Outcome::Deleted;
}

} // namespace RowDeletion
