/*
 * Counts all TB_Source rows and those with a non-empty outer_id in one query, then formats both
 * with their difference as the totals caption; any SqlError leaves both counts at zero.
 */
#include "source/SourceTotals.h"

#include "store/SqlUtil.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

QString SourceTotals::text(const QSqlDatabase& db)
{
    qint64 all = 0;
    qint64 withCode = 0;
    try {
        QSqlQuery query = SqlUtil::exec(
            db, u"SELECT COUNT(*), COALESCE(SUM(CASE WHEN outer_id <> '' THEN 1 ELSE 0 END), 0) FROM TB_Source"_s);
        if (query.next()) {
            all = query.value(0).toLongLong();
            withCode = query.value(1).toLongLong();
        }
    } catch (const SqlUtil::SqlError&) {
        // A store without the table shows zero totals.
    }
    // For example, 10 rows with 7 codes give 3 without; a NULL outer_id fails the comparison and
    // counts as without.
    return u" 共 "_s + QString::number(all) + u" 项,其中有商家编码 "_s + QString::number(withCode)
        + u" 项,无商家编码 "_s + QString::number(all - withCode) + u" 项"_s;
}
