/*
 * Runs the on-sale download as a job over page numbers. DownloadOnsale checks the chosen groups,
 * asks for confirmation, looks up the first group's id, records the account and launches the job.
 * buildJobList resets the counters and queues page 1, and prepare opens the staged rows. Each
 * processAnswer stages one page's items in its own transaction and queues the next page while
 * pages come back full. finish swaps the staged rows in for the account's target-list items, while
 * discard drops them and transportFailed stops the run without a retry.
 */
#include "source/OnsaleDownloadJob.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/Prompt.h"
#include "common/TTBAPP.h"
#include "source/ItemListStore.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/FlattenXml.h"
#include "top/TopMethods.h"
#include "top/TopText.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
const QString Downloading = u"正在下载当前店铺销售中列表..."_s;

TopJob::Settings settingsFor(BusyPanel& panel)
{
    TopJob::Settings settings;
    settings.panel = &panel;
    settings.name = u"下载当前店铺销售中列表"_s;
    settings.lane = WorkCoordinator::Lane::ItemList;
    settings.showsCancel = true;
    // The window's one-shot timer keeps its default second between pages.
    settings.timerMs = 1000;
    settings.retry = TopJob::RetryPolicy::None;
    return settings;
}
} // namespace

// m_rows stages TB_URL rows in this column order, which the insert in processAnswer must follow
// value for value.
OnsaleDownloadJob::OnsaleDownloadJob(AppContext& ctx, BusyPanel& panel, QObject* parent)
    : TypedJob<int>(ctx, settingsFor(panel), parent)
    , m_rows(ctx.store().db(), u"TB_URL"_s,
             {u"Tag"_s, u"uGroup"_s, u"approve_status"_s, u"nick"_s, u"num_iid"_s, u"outer_id"_s, u"title"_s,
              u"detail_url"_s})
{
}

bool OnsaleDownloadJob::DownloadOnsale(const QStringList& checkedGroups)
{
    return command(Origin::User, [this, checkedGroups] {
        Prompt& prompt = ctx().prompt();
        if (checkedGroups.isEmpty()) {
            prompt.warning(u"使用下载当前店铺销售中列表前,请先选择组.(如果选择多组,将以第一个组为准)"_s);
            return false;
        }
        if (!prompt.ask(u"是否下载当前店铺销售中列表?\r\n(提示:下载时,将清除已下载的列表)"_s))
            return false;
        // groupId gives 0 when the list has no group of that name; a store error ends the command
        // before anything is launched.
        qint64 group = 0;
        if (!StoreGuard::run(prompt, [&] {
                group = ItemListStore(ctx().store().db(), ListTag::Target).groupId(checkedGroups.first());
            }))
            return false;
        m_groupId = group;
        // The account is taken when the command runs, so finish replaces the rows of the account
        // that was downloaded.
        m_account = ctx().app().UserNick;
        return launch();
    });
}

QList<int> OnsaleDownloadJob::buildJobList()
{
    // m_totalResults is cleared to null here, so the captions stay plain until the first answer
    // arrives.
    m_stored = 0;
    m_totalResults.clear();
    return {1};
}

bool OnsaleDownloadJob::prepare()
{
    return StoreGuard::run(ctx().prompt(), [this] { m_rows.begin(); });
}

QString OnsaleDownloadJob::startCaption() const
{
    return Downloading;
}

QString OnsaleDownloadJob::progressCaption(int) const
{
    if (m_totalResults.isNull())
        return Downloading;
    return Downloading + u'(' + QString::number(m_stored) + u'/' + m_totalResults + u')';
}

TopCall OnsaleDownloadJob::callFor(const int& page) const
{
    return TopMethods::taobao_items_onsale_get(page);
}

void OnsaleDownloadJob::processAnswer(const QString& answer)
{
    // The page being answered is taken as the first entry of the job list.
    const int page = JobList.first();
    const QList<FlattenXml::ItemBlock> items = FlattenXml::readItemBlocks(FlattenXml::FlattenXml(answer));
    const QSqlDatabase db = ctx().store().db();
    // Each item's detail address is the item page, then "?id=", then its num_iid.
    const QString itemPage = ctx().endpoints().itemUrl + u"?id="_s;
    // There is one transaction per page; the staged rows reach the account's list only in finish.
    StoreTransaction::run(db, [&] {
        PreparedStatement insert(db, m_rows.insertSql());
        for (const FlattenXml::ItemBlock& item : items) {
            const QString part = item.itemPart();
            const QString numIid = FlattenXml::fieldValue(part, u"num_iid"_s);
            insert.run({QVariant(int(ListTag::Target)), QVariant(m_groupId),
                        FlattenXml::fieldValue(part, u"approve_status"_s),
                        FlattenXml::fieldValue(part, u"nick"_s), numIid, FlattenXml::fieldValue(part, u"outer_id"_s),
                        FlattenXml::fieldValue(part, u"title"_s), QString(itemPage + numIid)});
        }
    });
    // Example: after pages of 200 and 134 items, with total_results 334, the caption ends in
    // "(334/334)".
    m_stored += int(items.size());
    m_totalResults = TopText::TextBetween(answer, u"<total_results>"_s, u"</total_results>"_s);
    showProgressCaption(progressCaption(0));
    // A full page queues the next one, and a shorter page ends the list. When the total is an
    // exact multiple of 200, one empty page is asked for, which stages nothing and queues nothing.
    if (items.size() == PageSize)
        JobList.append(page + 1);
}

void OnsaleDownloadJob::finish()
{
    // The account's items in every group give way to the downloaded ones.
    StoreTransaction::run(ctx().store().db(), [this] { m_rows.replace(u"Tag = 1 AND nick = ?"_s, {m_account}); });
}

void OnsaleDownloadJob::discard()
{
    m_rows.discard();
}

QString OnsaleDownloadJob::completionMessage() const
{
    return u"完成\"下载当前店铺销售中列表\",请确认."_s;
}

QString OnsaleDownloadJob::errorPrefix(const QString&) const
{
    return u"下载失败."_s;
}

void OnsaleDownloadJob::transportFailed(const QString&)
{
    // No retry: the account's items stay as they were, and the user hears why the download ended.
    if (!CancelFlag)
        panel().hide();
    // The panel is hidden only when the user has not cancelled. The run is stopped before the
    // error text is shown.
    stop();
    ctx().prompt().error(networkErrorText());
}
