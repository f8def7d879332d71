#include "operations/ListNowJob.h"

#include "common/AppContext.h"
#include "common/DebugLog.h"
#include "operations/InventoryColumns.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

ListNowJob::ListNowJob(AppContext& ctx, ReportListModel& list, QObject* parent)
    : InventoryRowJob(ctx, list, u"执行商品立刻上架"_s, true, parent)
{
}

bool ListNowJob::onsaleUploadClick()
{
    return start();
}

QString ListNowJob::nothingCheckedWarning() const
{
    return u"仓库中等待上架的宝贝列表中没有勾选要上架的宝贝."_s;
}

QString ListNowJob::startQuestion() const
{
    if (ctx().syncPlan().isRunning())
        return QString();
    return u"是否要对仓库中勾选的宝贝执行商品立刻上架?"_s;
}

bool ListNowJob::loadJobList()
{
    m_sentItems.clear();
    return InventoryRowJob::loadJobList();
}

QString ListNowJob::firstProgressCaption() const
{
    return progressCaption(0);
}

QString ListNowJob::startCaption() const
{
    return u"店铺:"_s + jobRowCell(InventoryRow::Nick) + u"\r\n"_s + firstProgressCaption();
}

QString ListNowJob::progressCaption(int percent) const
{
    return u"仓库正在执行商品立刻上架...("_s + QString::number(percent) + u"%)"_s;
}

bool ListNowJob::settledWithoutRequest()
{
    const QString numIid = jobRowCell(InventoryRow::NumIid);
    if (numIid.isEmpty() || !m_sentItems.contains(numIid))
        return false;
    // An earlier row of the same item was listed: this one shares its fate.
    markListed(numIid);
    return true;
}

TopCall ListNowJob::callForRow(const ListRow& row)
{
    m_sentNumIid = row.cells.value(InventoryRow::NumIid);
    m_sentItems.insert(m_sentNumIid);
    const TopCall call = TopMethods::taobao_item_update_listing(m_sentNumIid, row.cells.value(InventoryRow::Quantity));
    SendJournal::Entry entry;
    entry.numIid = m_sentNumIid;
    entry.title = row.cells.value(InventoryRow::Title);
    entry.before = row.cells.value(InventoryRow::Status);
    entry.intended = u"销售中"_s;
    entry.rowKey = row.key;
    journalSend(SendJournal::ListNow, call, entry);
    return call;
}

void ListNowJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

void ListNowJob::processAnswer(const QString& answer)
{
    Q_UNUSED(answer);
    StoreTransaction::run(ctx().store().db(), [this] {
        markListed(m_sentNumIid);
        journalSettle(SendJournal::State::Applied, QString());
    });
}

void ListNowJob::markListed(const QString& numIid)
{
    SqlUtil::exec(ctx().store().db(), u"DELETE FROM TB_Object_Inventory WHERE num_iid = ?"_s, {numIid});
    const int row = jobRowNow();
    if (row < 0)
        return;
    uncheck(row);
    list().setCell(row, InventoryRow::Status, u"销售中"_s);
}

void ListNowJob::finish()
{
    showCaption(u"完成执行商品立刻上架."_s);
}

QString ListNowJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"仓库商品上架失败."_s;
}
