/*
 * Builds and runs the SQL for one of two custom tables, chosen by the kind given at construction:
 * TB_Source_Price for the price list and TB_Source_Stock for the stock list. rowsQuery returns a
 * count statement and a row statement that share one WHERE clause and one list of bound values.
 * readRow reads the selected columns by position, so its order must follow the row statement's
 * SELECT list. importValues and insertSql are used as a pair, and updateCell checks prices and
 * quantities with the same range helpers as the import. mergeDuplicates rebuilds the stock table
 * through TB_Source_Stock_Tmp inside one StoreTransaction.
 */
#include "source/CustomList.h"

#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
// One column order shared by SELECT, INSERT and GROUP BY; readRow reads the first five result
// columns by position, so reordering this changes what each cell shows.
const QString StockFields = u"outer_id, color, sku, outer_id_sku, oldcode"_s;

QString textOf(const QVariant& value)
{
    // A NULL store value shows as an empty cell.
    return value.isNull() ? QString() : value.toString();
}
} // namespace

CustomList::CustomList(QSqlDatabase db, Kind kind)
    : m_db(std::move(db))
    , m_kind(kind)
{
}

QString CustomList::table() const
{
    // Every statement of this class is built on this name, so the kind alone decides which table
    // is touched.
    return m_kind == Kind::Price ? u"TB_Source_Price"_s : u"TB_Source_Stock"_s;
}

ListQuery CustomList::rowsQuery(const QString& keyword, const QString& notInTargetOf) const
{
    QStringList conditions;
    QVariantList values;
    // The keyword is text to find, not a pattern: "%" and "_" typed in it match only themselves.
    const QString pattern = SqlUtil::containsPattern(keyword);
    const QString contains = SqlUtil::containsLike();
    if (m_kind == Kind::Price) {
        if (!keyword.isEmpty()) {
            conditions << u"outer_id"_s + contains;
            values << pattern;
        }
        if (!notInTargetOf.isEmpty()) {
            // Values are appended in the same order as the conditions, keyword first and account
            // second, because both are positional '?' parameters.
            conditions << u"outer_id NOT IN (SELECT outer_id FROM TB_Object WHERE UserID = ?)"_s;
            values << notInTargetOf;
        }
    } else if (!keyword.isEmpty()) {
        // The article number (oldcode) is not searched; the four LIKE placeholders here need the
        // four copies of the pattern below.
        conditions << u"(outer_id"_s + contains + u" OR color"_s + contains + u" OR sku"_s + contains
                + u" OR outer_id_sku"_s + contains + u')';
        values << pattern << pattern << pattern << pattern;
    }
    // No conditions means no WHERE clause, and the query lists every row of the table.
    const QString where = conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
    ListQuery query;
    // The count uses the same WHERE clause and values as the row query, so it counts exactly the
    // rows that query returns.
    query.countSql = u"SELECT COUNT(*) FROM "_s + table() + where;
    // Uniqid is selected last so readRow can take it as the row key; ORDER BY Uniqid keeps the
    // store's insertion order.
    query.sql = (m_kind == Kind::Price ? u"SELECT outer_id, Price, Uniqid FROM "_s
                                       : u"SELECT "_s + StockFields + u", num, Uniqid FROM "_s)
        + table() + where + u" ORDER BY Uniqid"_s;
    query.values = values;
    return query;
}

ListRow CustomList::readRow(const QSqlQuery& record) const
{
    ListRow row;
    // The leading empty cell is the "序号" column, numbered after the whole fill.
    row.cells << QString();
    if (m_kind == Kind::Price) {
        row.cells << textOf(record.value(0)) << SqlUtil::moneyText(record.value(1).toDouble());
        row.key = record.value(2).toLongLong();
    } else {
        // For example, the record (A01, 红, M, A01-M, X9, 5, 42) gives the cells "", A01, 红, M,
        // A01-M, X9, "5" and the key 42.
        for (int i = 0; i < 5; ++i)
            row.cells << textOf(record.value(i));
        row.cells << QString::number(record.value(5).toLongLong());
        row.key = record.value(6).toLongLong();
    }
    return row;
}

int CustomList::fieldCount() const
{
    return m_kind == Kind::Price ? 2 : 6;
}

namespace {
QVariant price(const QString& text)
{
    const QVariant value = SqlUtil::money(text, u"价格"_s);
    // fabs also refuses a large negative value: 100000000 passes, while 100000000.01 and
    // -100000000.01 throw.
    if (std::fabs(value.toDouble()) > CustomList::MaxPrice)
        throw SqlUtil::SqlError(CustomList::priceRangeText() + u": \""_s + text + u'"');
    return value;
}

QVariant quantity(const QString& text)
{
    const QVariant value = SqlUtil::wholeNumber(text, u"数量"_s);
    // llabs refuses anything beyond ±999999999, whatever its sign.
    if (std::llabs(value.toLongLong()) > CustomList::MaxQuantity)
        throw SqlUtil::SqlError(CustomList::quantityRangeText() + u": \""_s + text + u'"');
    return value;
}
} // namespace

QString CustomList::priceRangeText()
{
    return u"价格超出范围(最大为 100000000)"_s;
}

QString CustomList::quantityRangeText()
{
    return u"数量超出范围(最大为 999999999)"_s;
}

QVariantList CustomList::importValues(const QStringList& fields) const
{
    // The caller must check fieldCount first because at() is not bounds-checked; text fields are
    // stored as given, and only the number field is parsed.
    if (m_kind == Kind::Price)
        return {fields.at(0), price(fields.at(1))};
    return {fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4), quantity(fields.at(5))};
}

QString CustomList::insertSql() const
{
    if (m_kind == Kind::Price)
        return u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES (?, ?)"_s;
    return u"INSERT INTO TB_Source_Stock ("_s + StockFields + u", num) VALUES (?, ?, ?, ?, ?, ?)"_s;
}

void CustomList::deleteAll() const
{
    // There is no WHERE clause: every row of the kind's table is removed.
    SqlUtil::exec(m_db, u"DELETE FROM "_s + table());
}

// Maps a list column to its store column; the number column and any index that belongs to neither
// enum give an empty name.
QString CustomList::storeColumn(int column) const
{
    if (m_kind == Kind::Price) {
        switch (column) {
        case PriceCode:
            return u"outer_id"_s;
        case PriceValue:
            return u"Price"_s;
        default:
            return QString();
        }
    }
    switch (column) {
    case StockCode:
        return u"outer_id"_s;
    case StockColor:
        return u"color"_s;
    case StockSize:
        return u"sku"_s;
    case StockSkuCode:
        return u"outer_id_sku"_s;
    case StockArticle:
        return u"oldcode"_s;
    case StockQuantity:
        return u"num"_s;
    default:
        return QString();
    }
}

void CustomList::updateCell(qint64 key, int column, const QString& text) const
{
    const QString name = storeColumn(column);
    // A column without a store name writes nothing and raises no error.
    if (name.isEmpty())
        return;
    QVariant value = text;
    // Prices and quantities pass the same parse and range checks as the import and may throw;
    // every other column is stored as the typed text.
    if (m_kind == Kind::Price && column == PriceValue)
        value = price(text);
    else if (m_kind == Kind::Stock && column == StockQuantity)
        value = quantity(text);
    // Only the column name is spliced into the SQL, and it always comes from storeColumn; the
    // value and the key are bound.
    SqlUtil::exec(m_db, u"UPDATE "_s + table() + u" SET "_s + name + u" = ? WHERE Uniqid = ?"_s, {value, key});
}

int CustomList::mergeDuplicates() const
{
    // A group whose quantities add up past what the marketplace takes keeps its rows: a capped sum would be
    // a quantity nobody typed.
    const QString cap = QString::number(MaxQuantity);
    // Joins a stock row to its over-cap group, so each row of such a group is copied unchanged.
    const QString fieldsEqual = u"s.outer_id = g.outer_id AND s.color = g.color AND s.sku = g.sku "
                                u"AND s.outer_id_sku = g.outer_id_sku AND s.oldcode = g.oldcode"_s;
    int kept = 0;
    StoreTransaction::run(m_db, [&] {
        // Counts only groups with more than one row: a single row has nothing to merge.
        kept = SqlUtil::scalar(m_db,
                               u"SELECT COUNT(*) FROM (SELECT 1 FROM TB_Source_Stock GROUP BY "_s + StockFields
                                   + u" HAVING COUNT(*) > 1 AND SUM(num) > "_s + cap + u')')
                   .toInt();
        SqlUtil::exec(m_db, u"DELETE FROM TB_Source_Stock_Tmp"_s);
        // Groups whose sum stays within the cap collapse to one row holding the sum and the
        // group's smallest Uniqid; rows of over-cap groups come through one by one with their own
        // Uniqid. For example, (A,5,id1), (B,3,id2), (A,4,id3) give A 9 at position 1 and B 3 at
        // position 2, ordered by that position.
        SqlUtil::exec(m_db,
                      u"INSERT INTO TB_Source_Stock_Tmp ("_s + StockFields + u", num) SELECT "_s + StockFields
                          + u", num FROM (SELECT "_s + StockFields + u", SUM(num) AS num, MIN(Uniqid) AS first "
                          + u"FROM TB_Source_Stock GROUP BY "_s + StockFields + u" HAVING SUM(num) <= "_s + cap
                          + u" UNION ALL SELECT s.outer_id, s.color, s.sku, s.outer_id_sku, s.oldcode, s.num, s.Uniqid "
                            u"FROM TB_Source_Stock s JOIN (SELECT "_s
                          + StockFields + u" FROM TB_Source_Stock GROUP BY "_s + StockFields + u" HAVING SUM(num) > "_s
                          + cap + u") g ON "_s + fieldsEqual + u") ORDER BY first"_s);
        // The table is emptied and refilled from the temp table in its Uniqid order; the insert
        // lists no Uniqid, so the store assigns new ones.
        SqlUtil::exec(m_db, u"DELETE FROM TB_Source_Stock"_s);
        SqlUtil::exec(m_db,
                      u"INSERT INTO TB_Source_Stock ("_s + StockFields + u", num) SELECT "_s + StockFields
                          + u", num FROM TB_Source_Stock_Tmp ORDER BY Uniqid"_s);
    });
    return kept;
}
