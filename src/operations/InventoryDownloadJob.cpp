#include "operations/InventoryDownloadJob.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/FlattenXml.h"
#include "top/TopMethods.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
TopJob::Settings settingsFor(AppContext& ctx)
{
    TopJob::Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = u"下载仓库中宝贝列表"_s;
    settings.retry = TopJob::RetryPolicy::MessageOnly;
    settings.showsCancel = true;
    settings.quietWhilePlanRuns = false;
    return settings;
}

// A count or an amount of the answer; a field the seller never filled in is left out of it and takes the
// column's default.
QVariant numberOrZero(const QString& text, const QString& field, bool money)
{
    if (text.trimmed().isEmpty())
        return 0;
    return money ? SqlUtil::money(text, field) : SqlUtil::wholeNumber(text, field);
}

// A time of the answer ("yyyy-MM-dd HH:mm:ss"); NULL when it has none.
QVariant timeOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(trimmed);
}
} // namespace

InventoryDownloadJob::InventoryDownloadJob(AppContext& ctx, QObject* parent)
    : TypedJob<int>(ctx, settingsFor(ctx), parent)
{
}

bool InventoryDownloadJob::inventoryClick(const QString& q, int pageNo, int pageSize)
{
    return command(Origin::User, [this, q, pageNo, pageSize] {
        if (!ctx().prompt().ask(u"是否下载仓库中的宝贝列表?"_s))
            return false;
        m_q = q.trimmed();
        m_pageNo = pageNo;
        m_pageSize = pageSize;
        return launch();
    });
}

QList<int> InventoryDownloadJob::buildJobList()
{
    return {m_pageNo};
}

QString InventoryDownloadJob::progressCaption(int) const
{
    return u"正在下载仓库中宝贝列表..."_s;
}

TopCall InventoryDownloadJob::callFor(const int& pageNo) const
{
    return TopMethods::taobao_items_inventory_get(m_q, pageNo, m_pageSize);
}

void InventoryDownloadJob::processAnswer(const QString& answer)
{
    ProcessXML_Inventory(answer);
}

void InventoryDownloadJob::ProcessXML_Inventory(const QString& answer)
{
    const QList<FlattenXml::ItemBlock> items = FlattenXml::readItemBlocks(FlattenXml::FlattenXml(answer));
    const QSqlDatabase db = ctx().store().db();
    int stored = 0;
    StoreTransaction::run(db, [&] {
        SqlUtil::exec(db, u"DELETE FROM TB_Object_Inventory"_s);
        PreparedStatement insert(db,
                                 u"INSERT INTO TB_Object_Inventory (seller_cids, approve_status, delist_time, "
                                 u"has_showcase, list_time, nick, num, num_iid, outer_id, Price, title, valid_thru) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (const FlattenXml::ItemBlock& item : items) {
            // Each field up to the end of its line, from the whole block.
            const QString block = item.parts.join(QString());
            const auto field = [&](const QString& name) { return FlattenXml::fieldValue(block, name); };
            insert.run({field(u"seller_cids"_s), field(u"approve_status"_s), timeOrNull(field(u"delist_time"_s)),
                        field(u"has_showcase"_s), timeOrNull(field(u"list_time"_s)), field(u"nick"_s),
                        numberOrZero(field(u"num"_s), u"num"_s, false), field(u"num_iid"_s), field(u"outer_id"_s),
                        numberOrZero(field(u"price"_s), u"price"_s, true), field(u"title"_s),
                        numberOrZero(field(u"valid_thru"_s), u"valid_thru"_s, false)});
            ++stored;
        }
    });
    m_stored = stored;
}

void InventoryDownloadJob::finish() { }

QString InventoryDownloadJob::completionMessage() const
{
    return u"完成\"下载仓库宝贝列表\",请确认."_s;
}

QString InventoryDownloadJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"下载失败."_s;
}
