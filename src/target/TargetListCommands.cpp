#include "target/TargetListCommands.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"

using namespace Qt::StringLiterals;

namespace TargetListCommands {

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
