#include "operations/ListingJob.h"

#include "common/AppContext.h"
#include "common/DebugLog.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "target/TargetRow.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

ListingJob::ListingJob(AppContext& ctx, ReportListModel& list, Kind kind, QObject* parent)
    : RowJob(ctx, list,
             withoutRetry(ctx, kind == Kind::Listing ? u"执行商品上架"_s : u"执行商品下架"_s), parent)
    , m_kind(kind)
{
}

QString ListingJob::sentKey(const ListRow& row)
{
    return row.cells.value(TargetRow::Account) + row.cells.value(TargetRow::NumIid);
}

QString ListingJob::nothingCheckedWarning() const
{
    return listing() ? u"目标店铺没有勾选要上架的宝贝."_s : u"目标店铺没有勾选要下架的宝贝."_s;
}

QString ListingJob::startQuestion() const
{
    if (ctx().syncPlan().isRunning())
        return QString();
    return listing() ? u"是否要对目标店铺的勾选的宝贝执行商品上架?"_s : u"是否要对目标店铺的勾选的宝贝执行商品下架?"_s;
}

QString ListingJob::firstProgressCaption() const
{
    return progressCaption(0);
}

QString ListingJob::progressCaption(int percent) const
{
    return (listing() ? u"正在执行商品上架...("_s : u"正在执行商品下架...("_s) + QString::number(percent) + u"%)"_s;
}

bool ListingJob::loadJobList()
{
    m_sentItems.clear();
    if (!RowJob::loadJobList())
        return false;
    m_sentItems.insert(sentKey(list().row(JobRow)));
    return true;
}

bool ListingJob::settledWithoutRequest()
{
    const int row = jobRowNow();
    if (row < 0)
        return false;
    const ListRow& shown = list().row(row);
    const QString key = sentKey(shown);
    if (!m_sentItems.contains(key)) {
        m_sentItems.insert(key);
        return false;
    }
    // An earlier row of the same item and account was sent: this one shares its fate.
    markDone(shown.cells.value(TargetRow::NumIid));
    return true;
}

TopCall ListingJob::callForRow(const ListRow& row)
{
    m_sentNumIid = row.cells.value(TargetRow::NumIid);
    TopCall call;
    if (listing()) {
        // The item's whole quantity in the store, checked rows or not.
        const qint64 total = SqlUtil::scalar(ctx().store().db(), u"SELECT SUM(num) FROM TB_Object WHERE num_iid = ?"_s,
                                             {m_sentNumIid})
                                 .toLongLong();
        call = TopMethods::taobao_item_update_listing(m_sentNumIid, QString::number(total));
    } else {
        call = TopMethods::taobao_item_update_delisting(m_sentNumIid);
    }
    SendJournal::Entry entry;
    entry.numIid = m_sentNumIid;
    entry.title = row.cells.value(TargetRow::Title);
    entry.before = row.cells.value(TargetRow::Status);
    entry.intended = listing() ? u"销售中"_s : u"已下架"_s;
    entry.rowKey = row.key;
    journalSend(listing() ? SendJournal::Listing : SendJournal::Delisting, call, entry);
    return call;
}

void ListingJob::requestLeaving(const TopRequest& request)
{
    if (listing())
        ctx().debugLog().appendIfVisible(request.bodyText);
}

void ListingJob::processAnswer(const QString& answer)
{
    Q_UNUSED(answer);
    StoreTransaction::run(ctx().store().db(), [this] {
        markDone(m_sentNumIid);
        journalSettle(SendJournal::State::Applied, QString());
    });
}

void ListingJob::markDone(const QString& numIid)
{
    SqlUtil::exec(ctx().store().db(), u"UPDATE TB_Object SET approve_status = ? WHERE num_iid = ?"_s,
                  {listing() ? u"onsale"_s : u"instock"_s, numIid});
    const int row = jobRowNow();
    if (row >= 0) {
        uncheck(row);
        list().setCell(row, TargetRow::Status, listing() ? u"销售中"_s : u"已下架"_s);
    }
}

void ListingJob::finish()
{
    ctx().store().params().storeParam(ParamNo::TargetUpdateTime, JobStamp);
    showCaption(listing() ? u"完成执行商品上架."_s : u"完成执行商品下架."_s);
}

QString ListingJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return listing() ? u"商品上架失败."_s : u"商品下架失败."_s;
}
