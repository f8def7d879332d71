#include "store/RowDeletion.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace RowDeletion {

void deleteRows(const QSqlDatabase& db, Table table, const QList<qint64>& keys)
{
    QJsonArray array;
    for (qint64 key : keys)
        array.append(key);
    const QString name = table == Table::Source ? u"TB_Source"_s : u"TB_Object"_s;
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
    const ListRow& first = list.row(selected.first());
    const QString question = selected.size() == 1
        ? QString(u"是否要删除:"_s + first.cells.value(cells.first) + u'.' + first.cells.value(cells.second))
        : QString(u"是否要删除选中的 "_s + QString::number(selected.size()) + u" 条记录"_s);
    if (!prompt.ask(question))
        return Outcome::Kept;
    QList<qint64> keys;
    for (int row : selected)
        keys << list.row(row).key;
    if (!StoreGuard::run(prompt, [&] { deleteRows(db, table, keys); }))
        return Outcome::Kept;
    list.removeRowsByIndex(selected);
    return Outcome::Deleted;
}

} // namespace RowDeletion
