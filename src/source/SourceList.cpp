/*
 * Turns a filter choice and a keyword into the SQL for the source list and its row count, converts
 * result records into list rows, and clears the source table. buildQuery joins the filter's
 * condition and the keyword condition with AND and returns the bound values with both statements.
 * rowFrom reads the columns by the positions the SELECT names them in, so the two must change
 * together.
 */
#include "source/SourceList.h"

#include "common/Prompt.h"
#include "source/AssociationValue.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"

using namespace Qt::StringLiterals;

namespace SourceList {

Query buildQuery(Filter filter, int associationIndex, const QString& keyword)
{
    QStringList conditions;
    Query query;
    switch (filter) {
    case WithCode:
        // Both code filters compare outer_id with '' only, so a row whose outer_id is NULL matches
        // neither of them.
        conditions << u"s.outer_id <> ''"_s;
        break;
    case WithoutCode:
        conditions << u"s.outer_id = ''"_s;
        break;
    case NotInTarget:
        // IN over a subquery is answered from a temporary index, which keeps this fast on large shops.
        conditions << u"("_s + AssociationValue::comparableKey(associationIndex, u"s"_s) + u" NOT IN (SELECT "_s
                + AssociationValue::keyExpression(associationIndex, u"o"_s) + u" FROM TB_Object o))"_s;
        break;
    case All:
        break;
    }
    if (!keyword.isEmpty()) {
        conditions << u"(s.title LIKE ? OR s.outer_id LIKE ? OR s.color LIKE ? OR s.sku LIKE ? "
                      u"OR s.num_iid LIKE ? OR s.sku_id LIKE ?)"_s;
        // The keyword is bound once per placeholder rather than put into the SQL text: "ab"
        // becomes %ab% six times.
        const QString pattern = u'%' + keyword + u'%';
        for (int i = 0; i < 6; ++i)
            query.values << pattern;
    }
    // With the All filter and no keyword, neither statement gets a WHERE clause.
    const QString where = conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
    query.countSql = u"SELECT COUNT(*) FROM TB_Source s"_s + where;
    query.sql = u"SELECT s.title, s.outer_id, s.color, s.sku, s.num, s.price, s.outer_id_sku, s.num_iid, s.sku_id, "
                u"s.approve_status, s.nick, s.sku_properties, s.oldcode, s.Uniqid, s.bCheck, s.is_fenxiao "
                u"FROM TB_Source s"_s
        + where + u" ORDER BY s.outer_id, s.color, s.sku, s.Uniqid"_s;
    return query;
}

QString statusText(const QString& approveStatus)
{
    // Any status other than onsale, an empty one included, reads as off sale.
    return approveStatus.trimmed() == u"onsale"_s ? u"销售中"_s : u"已下架"_s;
}

ListRow rowFrom(const QSqlQuery& r)
{
    ListRow row;
    row.cells = {
        r.value(0).toString(),  r.value(1).toString(),
        r.value(2).toString(),  r.value(3).toString(),
        r.value(4).toString(),  SqlUtil::moneyText(r.value(5).toDouble()),
        r.value(6).toString(),  r.value(7).toString(),
        r.value(8).toString(),  statusText(r.value(9).toString()),
        r.value(10).toString(), r.value(11).toString(),
        r.value(12).toString(), QString(),
    };
    // Column 13 is Uniqid, the row key. Column 14 is bCheck, and column 15, is_fenxiao, picks
    // image 1 for a nonzero value and 0 otherwise.
    row.key = r.value(13).toLongLong();
    row.checked = r.value(14).toInt() != 0;
    row.image = r.value(15).toInt() != 0 ? 1 : 0;
    return row;
}

void clearAll(const QSqlDatabase& db)
{
    SqlUtil::exec(db, u"DELETE FROM TB_Source"_s);
}

bool clearAllAsked(Prompt& prompt, const QSqlDatabase& db)
{
    if (!prompt.ask(u"是否要清空源店铺所有已下载数据?"_s))
        return false;
    // The report is shown only when the delete succeeded. A declined question or a store error
    // returns false without it.
    if (!StoreGuard::run(prompt, [&] { clearAll(db); }))
        return false;
    prompt.info(u"完成清空源店铺所有已下载数据，请确认."_s);
    return true;
}

} // namespace SourceList
