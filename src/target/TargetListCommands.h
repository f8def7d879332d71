#pragma once

#include "common/ReportListModel.h"

#include <QSqlDatabase>

class Prompt;

// The store commands of the target list's popup menu apart from the widgets.
namespace TargetListCommands {

// "删除选中项" on the selected rows (in list order): asks with the row's title and account (one row) or the
// count, then deletes their TB_Object rows in one statement.
enum class DeleteOutcome { NothingSelected, Kept, Deleted };
DeleteOutcome deleteSelected(Prompt& prompt, const QSqlDatabase& db, const QList<ListRow>& selected);

// "清空目标店铺当前用户所有已下载的数据": asks, deletes every TB_Object row of the account and reports;
// true when they are gone.
bool clearAccount(Prompt& prompt, const QSqlDatabase& db, const QString& account);

} // namespace TargetListCommands
