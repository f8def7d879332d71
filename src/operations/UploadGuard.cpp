#include "operations/UploadGuard.h"

#include "store/ParamNo.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "target/TargetRow.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace UploadGuard {
namespace {
int percentSetting(const Params& params, ParamNo nm, int fallback, const QString& description)
{
    params.EnsureParam(nm, QString::number(fallback), description);
    bool ok = false;
    const int value = params.GetParam(nm).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 100 ? value : fallback;
}

// The quantity the shop holds after the row's request: the source quantity replaces it, or is added to it.
qint64 quantityAfter(const ListRow& row, bool incremental)
{
    const qint64 now = row.cells.value(TargetRow::Quantity).toLongLong();
    const qint64 sent = row.cells.value(TargetRow::SourceQuantity).toLongLong();
    return incremental ? now + sent : sent;
}
} // namespace

Thresholds Thresholds::read(const Params& params)
{
    Thresholds t;
    t.zeroPercent
        = percentSetting(params, ParamNo::GuardZeroPercent, t.zeroPercent, u"同步计划:库存变为0的比例上限(%)"_s);
    t.changePercent
        = percentSetting(params, ParamNo::GuardChangePercent, t.changePercent, u"同步计划:库存改变的比例上限(%)"_s);
    return t;
}

Counts count(const QSqlDatabase& db, Comparison::Options options, const QList<ListRow>& toSend)
{
    Counts counts;
    options.mode = Comparison::ViewMode::All;
    options.keyword.clear();
    const ListQuery query = Comparison::query(options, Comparison::UniqueFilter::ByCaller);
    QSqlQuery records = SqlUtil::exec(db, query.sql, query.values, true);
    // A SKU paired with several source rows is one SKU of the shop.
    QSet<qint64> seen;
    while (records.next()) {
        const std::optional<ListRow> row = Comparison::rowFrom(records, options);
        if (!row || seen.contains(row->key))
            continue;
        seen.insert(row->key);
        ++counts.paired;
        if (row->cells.value(TargetRow::Quantity).toLongLong() > 0)
            ++counts.inStock;
    }
    QSet<qint64> sent;
    for (const ListRow& row : toSend) {
        if (!row.checked || sent.contains(row.key))
            continue;
        sent.insert(row.key);
        const qint64 now = row.cells.value(TargetRow::Quantity).toLongLong();
        const qint64 after = quantityAfter(row, options.incremental);
        if (after != now)
            ++counts.changing;
        if (emptiesStock(row, options.incremental))
            ++counts.toZero;
    }
    return counts;
}

bool emptiesStock(const ListRow& row, bool incremental)
{
    return row.cells.value(TargetRow::Quantity).toLongLong() > 0 && quantityAfter(row, incremental) <= 0;
}

bool holds(const Counts& counts, const Thresholds& thresholds)
{
    const bool emptiesStock = thresholds.zeroPercent > 0 && counts.toZero >= Thresholds::MinToZero
        && qint64(counts.toZero) * 100 >= qint64(thresholds.zeroPercent) * counts.inStock;
    const bool changesMuch = thresholds.changePercent > 0 && counts.paired > 0
        && qint64(counts.changing) * 100 > qint64(thresholds.changePercent) * counts.paired;
    return emptiesStock || changesMuch;
}

QString countsText(const Counts& counts)
{
    return u"将有 "_s + QString::number(counts.toZero) + u" 个SKU的库存变为0(现有库存的SKU共 "_s
        + QString::number(counts.inStock) + u" 个),共 "_s + QString::number(counts.changing)
        + u" 个SKU的库存将改变(已关联的SKU共 "_s + QString::number(counts.paired) + u" 个)."_s;
}

} // namespace UploadGuard
