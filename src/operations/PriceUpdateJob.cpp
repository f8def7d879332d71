#include "operations/PriceUpdateJob.h"

#include "common/AppContext.h"
#include "common/DebugLog.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "target/TargetRow.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

namespace {
const QString NoPermission = u"Insufficient session permissions"_s;
} // namespace

PriceUpdateJob::PriceUpdateJob(AppContext& ctx, ReportListModel& list, QObject* parent)
    : RowJob(ctx, list, withoutRetry(ctx, u"上传更新商品价格"_s), parent)
{
}

QString PriceUpdateJob::itemPriceFor(int inStock, int atPrice, const QString& currentPrice, const QString& newPrice)
{
    if (inStock < 2)
        return QString();
    return atPrice >= 2 ? currentPrice : newPrice;
}

QString PriceUpdateJob::nothingCheckedWarning() const
{
    return u"目标店铺没有勾选要更新价格的宝贝."_s;
}

QString PriceUpdateJob::startQuestion() const
{
    // Asked also while the sync plan runs.
    return u"是否要对目标店铺的勾选的宝贝执行商品更新价格?\r\n(提示:淘宝规定,SKU价格只能在主价格的上下10%,否则无法更改)"_s;
}

QString PriceUpdateJob::firstProgressCaption() const
{
    return u"正在执行商品更新价格...(0%)"_s;
}

QString PriceUpdateJob::progressCaption(int percent) const
{
    return u"正在执行商品更新价格...("_s + QString::number(percent) + u"%)"_s;
}

void PriceUpdateJob::beforeTimedSend()
{
    uncheck(jobRowNow());
}

TopCall PriceUpdateJob::callForRow(const ListRow& row)
{
    using namespace TargetRow;
    m_sentKey = row.key;
    m_sentNumIid = row.cells.value(NumIid);
    m_sentPrice = row.cells.value(SourcePrice);
    const QString properties = row.cells.value(SkuProperties);
    const QString currentPrice = row.cells.value(Price);
    TopCall call;
    if (properties.isEmpty()) {
        call = TopMethods::taobao_item_price_update(m_sentNumIid, m_sentPrice);
    } else {
        const QSqlDatabase db = ctx().store().db();
        const QString inStockSql = u"SELECT COUNT(*) FROM TB_Object WHERE num_iid = ? AND UserID = ? AND num <> 0"_s;
        const QVariantList item{m_sentNumIid, row.cells.value(Account)};
        const int inStock = SqlUtil::scalar(db, inStockSql, item).toInt();
        const int atPrice
            = SqlUtil::scalar(db, inStockSql + u" AND price = ?"_s, item + QVariantList{currentPrice.toDouble()})
                  .toInt();
        call = TopMethods::taobao_item_sku_price_update(m_sentNumIid, properties, m_sentPrice,
                                                        itemPriceFor(inStock, atPrice, currentPrice, m_sentPrice));
    }
    SendJournal::Entry entry;
    entry.numIid = m_sentNumIid;
    entry.skuId = row.cells.value(SkuId);
    entry.title = row.cells.value(Title);
    entry.before = currentPrice;
    entry.intended = m_sentPrice;
    entry.rowKey = row.key;
    journalSend(SendJournal::Price, call, entry);
    return call;
}

void PriceUpdateJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

void PriceUpdateJob::processAnswer(const QString& answer)
{
    Q_UNUSED(answer);
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        SqlUtil::exec(db, u"UPDATE TB_Object SET price = ? WHERE num_iid = ? AND Uniqid = ?"_s,
                      {m_sentPrice.toDouble(), m_sentNumIid, m_sentKey});
        journalSettle(SendJournal::State::Applied, QString());
    });
    const int row = jobRowNow();
    if (row >= 0) {
        uncheck(row);
        list().setCell(row, TargetRow::Price, m_sentPrice);
    }
}

void PriceUpdateJob::finish()
{
    ctx().store().params().storeParam(ParamNo::TargetUpdateTime, JobStamp);
    showCaption(u"完成执行商品更新价格."_s);
}

QString PriceUpdateJob::errorPrefix(const QString& reason) const
{
    if (reason.contains(NoPermission))
        return u"商品更新价格失败,更改价格需要淘宝进行短授权，请重新获取短授权."_s;
    return u"商品更新价格失败."_s;
}
