#include "target/TargetListCommands.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "target/TargetRow.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace TargetListCommands {

DeleteOutcome deleteSelected(Prompt& prompt, const QSqlDatabase& db, const QList<ListRow>& selected)
{
    if (selected.isEmpty()) {
        prompt.warning(u"请选择要删除的项"_s);
        return DeleteOutcome::NothingSelected;
    }
    const ListRow& first = selected.first();
    const QString question = selected.size() == 1
        ? QString(u"是否要删除:"_s + first.cells.value(TargetRow::Title) + u'.' + first.cells.value(TargetRow::Account))
        : QString(u"是否要删除选中的 "_s + QString::number(selected.size()) + u" 条记录"_s);
    if (!prompt.ask(question))
        return DeleteOutcome::Kept;
    QJsonArray keys;
    for (const ListRow& row : selected)
        keys.append(row.key);
    const bool deleted = StoreGuard::run(prompt, [&] {
        SqlUtil::exec(db, u"DELETE FROM TB_Object WHERE Uniqid IN (SELECT value FROM json_each(?))"_s,
                      {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))});
    });
    return deleted ? DeleteOutcome::Deleted : DeleteOutcome::Kept;
}

bool clearAccount(Prompt& prompt, const QSqlDatabase& db, const QString& account)
{
    if (!prompt.ask(u"是否要清空目标店铺所有已下载数据?"_s))
        return false;
    if (!StoreGuard::run(prompt, [&] { SqlUtil::exec(db, u"DELETE FROM TB_Object WHERE UserID = ?"_s, {account}); }))
        return false;
    prompt.info(u"完成清空目标店铺所有已下载数据，请确认."_s);
    return true;
}

} // namespace TargetListCommands
