#include "store/StoreMaintenance.h"

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreSchema.h"

using namespace Qt::StringLiterals;

void StoreMaintenance::optimise(const QSqlDatabase& db, Prompt& prompt)
{
    if (!prompt.ask(u"是否对本机数据库进行优化?"_s))
        return;
    // The first five column lists of each table; the others are left to the start-up steps.
    const QStringList names = {
        u"IX_Source_01"_s, u"IX_Source_02"_s, u"IX_Source_03"_s, u"IX_Source_04"_s, u"IX_Source_05"_s,
        u"IX_Object_01"_s, u"IX_Object_02"_s, u"IX_Object_03"_s, u"IX_Object_04"_s, u"IX_Object_05"_s,
    };
    try {
        for (const QString& name : names)
            StoreSchema::ensureIndex(db, *StoreSchema::findIndex(name));
    } catch (const SqlUtil::SqlError& e) {
        prompt.error(e.message);
        return;
    }
    prompt.info(u"完成对本机数据库优化"_s);
}
