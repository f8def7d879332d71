#include "operations/PlannedListingJob.h"

#include "common/AppContext.h"
#include "common/DebugLog.h"
#include "operations/InventoryColumns.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

using namespace Qt::StringLiterals;

PlannedListingJob::PlannedListingJob(AppContext& ctx, ReportListModel& list, QObject* parent)
    : InventoryRowJob(ctx, list, u"执行商品计划上架"_s, false, parent)
{
}

bool PlannedListingJob::planuploadClick()
{
    return start();
}

QString PlannedListingJob::nothingCheckedWarning() const
{
    return u"没有勾选要\"上传计划上架时间\"的宝贝."_s;
}

QString PlannedListingJob::startQuestion() const
{
    return u"是否要执行\"上传计划上架时间\"?"_s;
}

void PlannedListingJob::beforeRowsTaken()
{
    QList<int> unplanned;
    const QList<ListRow>& rows = list().rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows.at(r).checked && rows.at(r).cells.value(InventoryRow::PlannedTime).isEmpty())
            unplanned << static_cast<int>(r);
    }
    if (!unplanned.isEmpty())
        list().setChecked(unplanned, false);
}

bool PlannedListingJob::prepare()
{
    m_account = ctx().app().UserNick;
    return true;
}

QString PlannedListingJob::firstProgressCaption() const
{
    return progressCaption(0);
}

QString PlannedListingJob::startCaption() const
{
    return progressCaption(0);
}

QString PlannedListingJob::progressCaption(int percent) const
{
    return u"店铺:"_s + m_account + u"\r\n正在执行上传计划上架时间...("_s + QString::number(percent) + u"%)"_s;
}

bool PlannedListingJob::settledWithoutRequest()
{
    // A row checked by hand while the job runs may have no planned time: it is let go, never sent empty.
    const int row = jobRowNow();
    if (row < 0 || !list().row(row).cells.value(InventoryRow::PlannedTime).isEmpty())
        return false;
    uncheck(row);
    return true;
}

TopCall PlannedListingJob::callForRow(const ListRow& row)
{
    m_sentKey = row.key;
    m_sentTime = row.cells.value(InventoryRow::PlannedTime);
    const TopCall call = TopMethods::taobao_item_update(row.cells.value(InventoryRow::NumIid), m_sentTime);
    SendJournal::Entry entry;
    entry.numIid = row.cells.value(InventoryRow::NumIid);
    entry.skuId = row.cells.value(InventoryRow::SkuId);
    entry.title = row.cells.value(InventoryRow::Title);
    entry.before = row.cells.value(InventoryRow::ListTime);
    entry.intended = m_sentTime;
    entry.rowKey = row.key;
    journalSend(SendJournal::PlannedTime, call, entry);
    return call;
}

void PlannedListingJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

void PlannedListingJob::processAnswer(const QString& answer)
{
    Q_UNUSED(answer);
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        SqlUtil::exec(db, u"UPDATE TB_Object_Inventory SET list_time = ? WHERE Uniqid = ?"_s, {m_sentTime, m_sentKey});
        journalSettle(SendJournal::State::Applied, QString());
    });
    const int row = jobRowNow();
    if (row < 0)
        return;
    uncheck(row);
    list().setCell(row, InventoryRow::ListTime, m_sentTime);
    list().setCell(row, InventoryRow::PlannedTime, QString());
}

void PlannedListingJob::finish()
{
    showCaption(u"完成执行上传计划上架时间."_s);
}

QString PlannedListingJob::completionMessage() const
{
    return u"完成执行上传计划上架时间,请确认."_s;
}

QString PlannedListingJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    // Spelt as the users have always seen it.
    return u"上传计划上架时间朱败."_s;
}
