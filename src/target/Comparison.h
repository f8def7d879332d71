#pragma once

#include "common/ReportListModel.h"
#include "store/ListQuery.h"
#include "target/Formula.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// The comparison engine: pairs the target rows of the current account (TB_Object) with source rows (the
// downloaded TB_Source, or a custom price or stock list) by the association value, and decides which
// pairs the target list shows, with which texts, checked or not, red or not. Every query is made of fixed
// pieces chosen by the options; data goes in as bound values only.
namespace Comparison {

// The nine view-mode buttons, in their order on the options bar.
enum class ViewMode {
    All, // "显示所有"
    StockDifferences, // "仅显示有库存差异的宝贝" / incremental "仅显示未上传增量更新过宝贝"
    NoStockDifferences, // "仅显示无库存差异宝贝" / incremental "仅显示已上传增量更新过的宝贝"
    SourceDelisted, // "源已下架的宝贝"
    TargetDelisted, // "源未下架目标已下架的宝贝"
    PriceList, // "使用自定义商品价格列表"
    StockList, // "使用自定义商品库存列表"
    SourcePriceHigher, // "仅显示源价格大于目标价格"
    SourcePriceLower, // "仅显示源价格小于目标价格"
};

struct Options
{
    int association = 0;
    bool incremental = false; // the stock update mode "2.增量"
    ViewMode mode = ViewMode::StockDifferences;
    bool priceDifferencesOnly = true; // "只显示差异" (price-list mode)
    bool uniqueOnly = false; // "不显示不是唯一关联值的宝贝"
    bool ignoreCheck = false; // "忽略关联值检查"
    bool noOuterId = false; // "下载目标宝贝时，不下载主商家编码"
    QString account; // the current account; names joined by "," count each
    QString keyword;
    QuantityFormula quantity;
    PriceFormula price;
};

// The association value check guards the list unless one of these options turns it off.
bool checksAssociation(const Options& options);
// Groups of target rows of the account that share a main merchant code and key value (the key alone with
// noOuterId) and have more than one row. Throws SqlUtil::SqlError.
int nonUniqueGroups(const QSqlDatabase& db, const Options& options);
// Its statement; it takes the account names as its values.
QString nonUniqueGroupsSql(const Options& options);
// More groups than this stop the load with nonUniqueWarning().
inline constexpr int AllowedNonUniqueGroups = 10;
QString nonUniqueWarning();

// The uniqueness filter's scratch tables, for UniqueFilter::InStore: the key values that occur exactly once
// on each side. A store write; throws SqlUtil::SqlError.
void fillUniqueKeys(const QSqlDatabase& db, const Options& options);
// Whether the uniqueness filter drops pairs (it has no effect on the price list).
bool filtersUnique(const Options& options);

// The key values that occur exactly once on each side, compared as the store compares them (ASCII letters
// without case).
class UniqueKeys
{
public:
    // Reads them from the store without writing. Throws SqlUtil::SqlError.
    static UniqueKeys read(const QSqlDatabase& db, const Options& options);
    // Whether a pair with this source key value passes the filter.
    bool passes(const QString& key) const;

private:
    QSet<QString> m_target;
    QSet<QString> m_source;
};

// Who applies the uniqueness filter to the query's pairs.
enum class UniqueFilter {
    InStore, // the query's conditions, on the filled scratch tables
    ByCaller, // the caller, with UniqueKeys and pairKeyOf(); the query reads every pair
};

// The pairs the options ask for, in list order.
ListQuery query(const Options& options, UniqueFilter filter = UniqueFilter::InStore);
// The source key value of a record of a UniqueFilter::ByCaller query.
QString pairKeyOf(const QSqlQuery& record);
// One list row from a record of the query, with the formula applied; nothing for a pair the mode leaves
// out.
std::optional<ListRow> rowFrom(const QSqlQuery& record, const Options& options);

// GetTotal_Object: " 共 N 项,其中有库存差异宝贝 D 项,无库存差异宝贝 N-D 项".
QString totalsText(const QList<ListRow>& rows);
// " 当前显示共 N 项"
QString shownText(qsizetype rows);

} // namespace Comparison
