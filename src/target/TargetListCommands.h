#pragma once

#include <QSqlDatabase>

class Prompt;

// The store commands of the target list's popup menu apart from the widgets.
namespace TargetListCommands {

// "清空目标店铺当前用户所有已下载的数据": asks, deletes every TB_Object row of the account and reports;
// true when they are gone.
bool clearAccount(Prompt& prompt, const QSqlDatabase& db, const QString& account);

} // namespace TargetListCommands
