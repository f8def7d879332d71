#include "tools/StatisticsTools.h"

#include "source/AssociationValue.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Drops and creates a scratch table, then counts the rows per main merchant code into it. Codes are grouped
// as the store compares them, without regard to ASCII letter case (A01 and a01 are one code, as in the
// comparison); a group is named by its first spelling in byte order.
void rebuildCounts(const QSqlDatabase& db, const QString& table, const QString& from, const QVariantList& values)
{
    SqlUtil::exec(db, u"DROP TABLE IF EXISTS "_s + table);
    SqlUtil::exec(db,
                  u"CREATE TABLE "_s + table + u" (outer_id "_s + SqlUtil::textColumn()
                      + u", num INTEGER NOT NULL DEFAULT 0)"_s);
    SqlUtil::exec(db,
                  u"INSERT INTO "_s + table + u" (outer_id, num) SELECT MIN(ifnull(outer_id, '')), COUNT(*) FROM "_s
                      + from + u" GROUP BY ifnull(outer_id, '') COLLATE NOCASE ORDER BY 1 COLLATE NOCASE"_s,
                  values);
}

QList<ListRow> groups(const QSqlDatabase& db, int association, const QString& table, const QString& where,
                      const QVariantList& values)
{
    const QString group = UniquenessCheck::groupsByArticle(association) ? u"oldcode"_s : u"outer_id"_s;
    // Grouped as the target list's check counts them: letter case aside.
    const QString key = AssociationValue::comparableKey(association, u"t"_s);
    QSqlQuery query = SqlUtil::exec(db,
                                    u"SELECT t."_s + group + u", "_s + key + u", COUNT(*) FROM "_s + table + u" t"_s
                                        + where + u" GROUP BY t."_s + group + u", "_s + key + u" HAVING COUNT(*) > 1"_s,
                                    values, true);
    QList<ListRow> rows;
    while (query.next()) {
        ListRow row;
        row.cells = {QString(), text(query.value(0)), text(query.value(1)), query.value(2).toString()};
        rows << row;
    }
    numberRows(rows);
    return rows;
}
} // namespace

namespace SourceTargetCheck {

QList<ListRow> summary(const QSqlDatabase& db, const QString& account, bool differencesOnly)
{
    StoreTransaction::run(db, [&] {
        rebuildCounts(db, u"Tmp_Source"_s, u"TB_Source"_s, {});
        rebuildCounts(db, u"Tmp_Object"_s, u"TB_Object WHERE UserID = ?"_s, {account});
    });
    QSqlQuery query = SqlUtil::exec(db,
                                    u"SELECT s.outer_id, s.num, o.num FROM Tmp_Source s "
                                    u"LEFT JOIN Tmp_Object o ON o.outer_id = s.outer_id ORDER BY s.rowid"_s,
                                    {}, true);
    QList<ListRow> rows;
    while (query.next()) {
        const QString source = query.value(1).toString();
        const QString target = query.value(2).isNull() ? QString() : query.value(2).toString();
        if (differencesOnly && source == target)
            continue;
        ListRow row;
        row.cells = {QString(), text(query.value(0)), source, target};
        row.highlighted = source != target;
        rows << row;
    }
    numberRows(rows);
    return rows;
}

QList<ListRow> sourceDetail(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery query = SqlUtil::exec(db,
                                    u"SELECT s.outer_id, s.color, s.sku, o.outer_id, o.color, o.sku FROM TB_Source s "
                                    u"LEFT JOIN TB_Object o ON o.outer_id = s.outer_id WHERE s.outer_id = ? "
                                    u"ORDER BY s.Uniqid, o.Uniqid"_s,
                                    {code}, true);
    QList<ListRow> rows;
    while (query.next()) {
        // Paired as the comparison pairs: letter case aside.
        const bool paired = !query.value(3).isNull()
            && AssociationValue::sameKey(text(query.value(0)), text(query.value(3)))
            && AssociationValue::sameKey(text(query.value(1)), text(query.value(4)))
            && AssociationValue::sameKey(text(query.value(2)), text(query.value(5)));
        ListRow row;
        row.cells
            = {QString(), text(query.value(0)), text(query.value(1)), text(query.value(2)), paired ? u"0"_s : u"1"_s};
        row.highlighted = !paired;
        rows << row;
    }
    numberRows(rows);
    return rows;
}

QList<ListRow> targetDetail(const QSqlDatabase& db, const QString& code, const QString& account)
{
    QSqlQuery query = SqlUtil::exec(
        db, u"SELECT outer_id, color, sku FROM TB_Object WHERE outer_id = ? AND UserID = ? ORDER BY Uniqid"_s,
        {code, account}, true);
    QList<ListRow> rows;
    while (query.next()) {
        ListRow row;
        row.cells = {QString(), text(query.value(0)), text(query.value(1)), text(query.value(2))};
        rows << row;
    }
    numberRows(rows);
    return rows;
}

QStringList itemPages(const QSqlDatabase& db, const QStringList& codes, const QString& itemUrl)
{
    QJsonArray array;
    for (const QString& code : codes)
        array.append(code);
    QSqlQuery query = SqlUtil::exec(db,
                                    u"SELECT num_iid FROM TB_URL WHERE Tag = 0 AND outer_id IN "
                                    u"(SELECT value FROM json_each(?)) ORDER BY Uniqid"_s,
                                    {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))}, true);
    QStringList pages;
    while (query.next())
        pages << itemUrl + u"?id="_s + text(query.value(0)).trimmed();
    return pages;
}

} // namespace SourceTargetCheck

namespace UniquenessCheck {

bool groupsByArticle(int association)
{
    return association >= 6 && association <= 8;
}

QString groupCaption(int association)
{
    return groupsByArticle(association) ? u"货号"_s : u"主商家编码"_s;
}

QString copyCaption(int association)
{
    return groupsByArticle(association) ? u"复制货号(&C)    "_s : u"复制主商家编码(&C)    "_s;
}

QList<ListRow> sourceGroups(const QSqlDatabase& db, int association)
{
    return groups(db, association, u"TB_Source"_s, QString(), {});
}

QList<ListRow> targetGroups(const QSqlDatabase& db, int association, const QString& account)
{
    return groups(db, association, u"TB_Object"_s, u" WHERE t.UserID = ?"_s, {account});
}

} // namespace UniquenessCheck
