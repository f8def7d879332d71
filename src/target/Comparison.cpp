#include "target/Comparison.h"

#include "source/AssociationValue.h"
#include "source/SourceList.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "target/TargetRow.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Comparison {
namespace {

// The source of the pairs and the values they take from it.
struct SourceSide
{
    QString table;
    QString join;
    QString quantity; // the source quantity
    QString price; // the source price
};

SourceSide sourceSide(const Options& options)
{
    switch (options.mode) {
    case ViewMode::PriceList:
        // The price list pairs by main merchant code whatever the association value, and has no quantity.
        return {u"TB_Source_Price"_s, u"a.outer_id = b.outer_id"_s, u"a.num"_s, u"b.Price"_s};
    case ViewMode::StockList:
        return {u"TB_Source_Stock"_s, AssociationValue::joinCondition(options.association), u"b.num"_s, u"a.price"_s};
    default:
        return {u"TB_Source"_s, AssociationValue::joinCondition(options.association), u"b.num"_s, u"b.price"_s};
    }
}

QString keyOf(const Options& options, const QString& alias)
{
    return AssociationValue::comparableKey(options.association, alias);
}

// A condition with its bound values.
struct Condition
{
    QString sql;
    QVariantList values;
};

Condition accountCondition(const Options& options)
{
    // A name holding commas stands for several accounts.
    const QStringList names = options.account.split(u',');
    QStringList marks;
    QVariantList values;
    for (const QString& name : names) {
        marks << u"?"_s;
        values << name;
    }
    return {u"a.UserID IN ("_s + marks.join(u", "_s) + u')', values};
}

// The source quantity through the quantity formula, as the store computes it: halves away from zero,
// cut toward zero, no lower limit.
Condition computedQuantity(const Options& options, const QString& quantity)
{
    const QuantityFormula& formula = options.quantity;
    if (!formula.on)
        return {quantity, {}};
    const QVariantList values{formula.multiplier.trimmed().toDouble(), formula.addend.trimmed().toDouble()};
    if (formula.cut)
        return {u"CAST("_s + quantity + u" * ? + ? AS INTEGER)"_s, values};
    return {u"ROUND("_s + quantity + u" * ? + ?)"_s, values};
}

// The condition of the view mode; empty when it has none.
Condition modeCondition(const Options& options, const SourceSide& side)
{
    switch (options.mode) {
    case ViewMode::All:
    case ViewMode::StockList:
        return {};
    case ViewMode::StockDifferences:
    case ViewMode::NoStockDifferences: {
        const bool differ = options.mode == ViewMode::StockDifferences;
        if (options.incremental)
            return {differ ? u"a.bCheck = 1"_s : u"a.bCheck = 0"_s, {}};
        const Condition computed = computedQuantity(options, side.quantity);
        return {u"a.num "_s + (differ ? u"<>"_s : u"="_s) + u' ' + computed.sql, computed.values};
    }
    case ViewMode::SourceDelisted:
        return {u"a.outer_id IN (SELECT outer_id FROM TB_URL WHERE approve_status = 'instock')"_s, {}};
    case ViewMode::TargetDelisted:
        return {u"a.approve_status = 'instock' AND a.outer_id IN "
                u"(SELECT outer_id FROM TB_URL WHERE approve_status = 'onsale')"_s,
                {}};
    case ViewMode::PriceList:
        return options.priceDifferencesOnly ? Condition{u"a.price <> b.Price"_s, {}} : Condition{};
    case ViewMode::SourcePriceHigher:
        return options.incremental ? Condition{} : Condition{u"a.price < "_s + side.price, {}};
    case ViewMode::SourcePriceLower:
        return options.incremental ? Condition{} : Condition{u"a.price > "_s + side.price, {}};
    }
    return {};
}

// Where a UniqueFilter::ByCaller query has the pair's source key value.
constexpr int PairKeyColumn = 18;

QString textOf(const QVariant& value)
{
    return value.toString();
}

} // namespace

bool checksAssociation(const Options& options)
{
    return options.mode != ViewMode::PriceList && !options.ignoreCheck && !options.uniqueOnly;
}

QString nonUniqueGroupsSql(const Options& options)
{
    const QString groups = options.noOuterId ? keyOf(options, u"a"_s) : u"a.outer_id, "_s + keyOf(options, u"a"_s);
    return u"SELECT COUNT(*) FROM (SELECT 1 FROM TB_Object a WHERE "_s + accountCondition(options).sql + u" GROUP BY "_s
        + groups + u" HAVING COUNT(*) > 1)"_s;
}

int nonUniqueGroups(const QSqlDatabase& db, const Options& options)
{
    return SqlUtil::scalar(db, nonUniqueGroupsSql(options), accountCondition(options).values).toInt();
}

QString nonUniqueWarning()
{
    return u"检查到目标店铺过多关联值不是唯一的，请维护或改变关联值设定,确保商品可以一一对应.\r\n\r\n"
           u"(可通过“关联值自动检查工具”查看哪些关联值不唯一)"_s;
}

namespace {
// The key values that occur exactly once in the source side and in the account's target rows.
struct UniqueKeySql
{
    QString source;
    Condition target;
};

UniqueKeySql uniqueKeySql(const Options& options)
{
    const SourceSide side = sourceSide(options);
    const QString sourceKey
        = options.mode == ViewMode::PriceList ? u"b.outer_id COLLATE NOCASE"_s : keyOf(options, u"b"_s);
    const Condition account = accountCondition(options);
    return {u"SELECT k FROM (SELECT "_s + sourceKey + u" AS k FROM "_s + side.table
                + u" b) GROUP BY k HAVING COUNT(*) = 1"_s,
            {u"SELECT k FROM (SELECT "_s + keyOf(options, u"a"_s) + u" AS k FROM TB_Object a WHERE "_s + account.sql
                 + u") GROUP BY k HAVING COUNT(*) = 1"_s,
             account.values}};
}
} // namespace

void fillUniqueKeys(const QSqlDatabase& db, const Options& options)
{
    const UniqueKeySql sql = uniqueKeySql(options);
    StoreTransaction::run(db, [&] {
        SqlUtil::exec(db, u"DELETE FROM TB_Source_Tmp"_s);
        SqlUtil::exec(db, u"INSERT INTO TB_Source_Tmp (PKValue) "_s + sql.source);
        SqlUtil::exec(db, u"DELETE FROM TB_Object_Tmp"_s);
        SqlUtil::exec(db, u"INSERT INTO TB_Object_Tmp (PKValue) "_s + sql.target.sql, sql.target.values);
    });
}

bool filtersUnique(const Options& options)
{
    return options.uniqueOnly && options.mode != ViewMode::PriceList;
}

UniqueKeys UniqueKeys::read(const QSqlDatabase& db, const Options& options)
{
    // Read straight from the grouping: writing the scratch tables first costs more than the grouping.
    const UniqueKeySql sql = uniqueKeySql(options);
    UniqueKeys keys;
    for (auto [condition, set] :
         {std::pair{Condition{sql.target}, &keys.m_target}, std::pair{Condition{sql.source, {}}, &keys.m_source}}) {
        QSqlQuery q = SqlUtil::exec(db, condition.sql, condition.values, true);
        while (q.next())
            set->insert(AssociationValue::foldedKey(q.value(0).toString()));
    }
    return keys;
}

bool UniqueKeys::passes(const QString& key) const
{
    const QString folded = AssociationValue::foldedKey(key);
    return m_target.contains(folded) && m_source.contains(folded);
}

ListQuery query(const Options& options, UniqueFilter filter)
{
    const SourceSide side = sourceSide(options);
    QStringList conditions;
    QVariantList values;
    const auto add = [&](const Condition& condition) {
        if (condition.sql.isEmpty())
            return;
        conditions << condition.sql;
        values << condition.values;
    };
    add(accountCondition(options));
    if (filtersUnique(options) && filter == UniqueFilter::InStore) {
        const QString sourceKey = keyOf(options, u"b"_s);
        add({sourceKey + u" IN (SELECT PKValue FROM TB_Object_Tmp) AND "_s + sourceKey
                 + u" IN (SELECT PKValue FROM TB_Source_Tmp)"_s,
             {}});
    }
    if (!options.keyword.isEmpty()) {
        // A LIKE pattern: "%" and "_" in the keyword keep their wildcard meaning.
        const QString pattern = u'%' + options.keyword + u'%';
        add({u"(a.title LIKE ? OR a.outer_id LIKE ? OR a.color LIKE ? OR a.sku LIKE ? OR a.num_iid LIKE ? "
             u"OR a.sku_id LIKE ?)"_s,
             {pattern, pattern, pattern, pattern, pattern, pattern}});
    }
    add(modeCondition(options, side));

    const QString from = u" FROM TB_Object a JOIN "_s + side.table + u" b ON "_s + side.join + u" WHERE "_s
        + conditions.join(u" AND "_s);
    ListQuery query;
    query.countSql = u"SELECT COUNT(*)"_s + from;
    query.sql = u"SELECT a.UserID, a.title, a.outer_id, a.color, a.sku, a.num, "_s + side.quantity + u", a.price, "_s
        + side.price
        + u", a.outer_id_sku, a.num_iid, a.sku_id, a.approve_status, a.sku_properties, a.oldcode, a.Uniqid, "
          u"a.bCheck, a.is_fenxiao"_s
        + (filtersUnique(options) && filter == UniqueFilter::ByCaller ? u", "_s + keyOf(options, u"b"_s) : QString())
        + from + u" ORDER BY a.outer_id, a.color, a.sku, a.Uniqid, b.Uniqid"_s;
    query.values = values;
    return query;
}

QString pairKeyOf(const QSqlQuery& record)
{
    return record.value(PairKeyColumn).toString();
}

std::optional<ListRow> rowFrom(const QSqlQuery& r, const Options& options)
{
    using namespace TargetRow;
    const QString quantity = textOf(r.value(5));
    const QString sourceQuantity = options.quantity.apply(textOf(r.value(6)));
    // The store leaves exact zeros on both sides out of the differences by text only.
    if (options.mode == ViewMode::StockDifferences && sourceQuantity == u"0"_s && r.value(5).toLongLong() == 0)
        return std::nullopt;
    const QString price = SqlUtil::moneyText(r.value(7).toDouble());
    const QString sourcePrice = options.price.apply(SqlUtil::moneyText(r.value(8).toDouble()));
    const QString status = SourceList::statusText(textOf(r.value(12)));

    ListRow row;
    row.cells.reserve(CellCount);
    row.cells << textOf(r.value(0)) << textOf(r.value(1)) << textOf(r.value(2)) << textOf(r.value(3))
              << textOf(r.value(4)) << quantity << sourceQuantity << price << sourcePrice << textOf(r.value(9))
              << textOf(r.value(10)) << textOf(r.value(11)) << status << textOf(r.value(13)) << textOf(r.value(14))
              << QString();
    row.key = r.value(15).toLongLong();
    row.image = r.value(17).toInt() != 0 ? 1 : 0;

    const bool differs = options.mode == ViewMode::PriceList ? sourcePrice != price : sourceQuantity != quantity;
    row.checked = options.incremental ? r.value(16).toInt() == 1 : differs;
    row.highlighted = options.incremental ? row.checked : differs;
    // The two status modes check what the user will act on: items to take off sale or to put on sale.
    if (options.mode == ViewMode::SourceDelisted)
        row.checked = row.cells.at(Status) == u"销售中"_s;
    else if (options.mode == ViewMode::TargetDelisted)
        row.checked = row.cells.at(Status) == u"已下架"_s;
    return row;
}

QString totalsText(const QList<ListRow>& rows)
{
    qsizetype differing = 0;
    for (const ListRow& row : rows) {
        if (row.cells.value(TargetRow::Quantity) != row.cells.value(TargetRow::SourceQuantity))
            ++differing;
    }
    return u" 共 "_s + QString::number(rows.size()) + u" 项,其中有库存差异宝贝 "_s + QString::number(differing)
        + u" 项,无库存差异宝贝 "_s + QString::number(rows.size() - differing) + u" 项"_s;
}

QString shownText(qsizetype rows)
{
    return u" 当前显示共 "_s + QString::number(rows) + u" 项"_s;
}

} // namespace Comparison
