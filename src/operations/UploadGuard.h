#pragma once

#include "common/ReportListModel.h"
#include "target/Comparison.h"

#include <QSqlDatabase>
#include <QString>

class Params;

// The guard against mass changes of an unattended upload: one bad reading of the source (a stock-take, items
// delisted for a day, a custom list gone wrong) must not empty the own shop. Before the sync plan's upload the
// guard counts what the upload would do to the paired SKUs; when too many SKUs in stock would drop to 0 - or,
// when the seller asks for it, too many would change at all - the plan's upload is held: nothing is sent, and
// the seller decides by pressing 上传 by hand, whose question states the same counts.
namespace UploadGuard {

struct Counts
{
    int paired = 0; // target SKUs paired with a source row
    int inStock = 0; // of those, the ones the shop holds stock of now
    int toZero = 0; // SKUs in stock the upload would set to 0
    int changing = 0; // SKUs whose quantity the upload would change
};

struct Thresholds
{
    int zeroPercent = 50; // 0: off
    int changePercent = 0; // 0: off
    // Fewer SKUs than this dropping to 0 never hold: a small shop's few sold-out SKUs are ordinary.
    static constexpr int MinToZero = 10;

    // Settings 313 and 314, created with their defaults on first use. A damaged value reads as its default.
    static Thresholds read(const Params& params);
};

// Counts over the SKUs paired as options pair them (its view mode and keyword aside: the whole shop) and the
// list rows the upload would send (checked ones; in incremental mode a row's source quantity is its
// increment). Throws SqlUtil::SqlError.
Counts count(const QSqlDatabase& db, Comparison::Options options, const QList<ListRow>& toSend);
// The row's request would set a SKU in stock to 0.
bool emptiesStock(const ListRow& row, bool incremental);
// The share of the paired SKUs the upload would change, and of those in stock it would empty, against the
// thresholds.
bool holds(const Counts& counts, const Thresholds& thresholds);
// "将有 N 个SKU的库存变为0(现有库存的SKU共 M 个),共 K 个SKU的库存将改变(已关联的SKU共 P 个)."
QString countsText(const Counts& counts);

} // namespace UploadGuard
