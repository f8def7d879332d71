#include "source/SourceDownloadJob.h"

#include "app/AppContext.h"
#include "app/Prompt.h"
#include "source/SourceRowWriter.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
const QString Finishing = u"下载完毕,正在刷新并保存数据..."_s;
}

SourceDownloadJob::SourceDownloadJob(AppContext& ctx, QObject* parent)
    : TopJob(ctx, {Panel::First, 200, 10000, RetryPolicy::Countdown, true, true}, parent)
{
}

QStringList SourceDownloadJob::jobListFor(const QStringList& numIids)
{
    QStringList list;
    for (qsizetype i = 0; i < numIids.size(); i += IdsPerRequest)
        list << numIids.mid(i, IdsPerRequest).join(u',');
    return list;
}

QStringList SourceDownloadJob::buildJobList()
{
    QStringList ids;
    try {
        QSqlQuery query = SqlUtil::exec(ctx().store().db(),
                                        u"SELECT trim(num_iid) FROM TB_URL WHERE Tag = 0 AND bCheck = 1 "
                                        u"AND trim(num_iid) <> '' ORDER BY Uniqid"_s);
        while (query.next())
            ids << query.value(0).toString();
    } catch (const SqlUtil::SqlError& e) {
        ctx().prompt().error(e.message);
        return {};
    }
    if (ids.isEmpty())
        ctx().prompt().warning(u"没有配置源下载源,请进入<配置源下载源>进行配置勾选"_s);
    return jobListFor(ids);
}

void SourceDownloadJob::prepare()
{
    try {
        SqlUtil::exec(ctx().store().db(), u"DELETE FROM TB_Source"_s);
    } catch (const SqlUtil::SqlError& e) {
        ctx().debugLog().append(e.message + u"\r\n"_s + e.statement);
    }
}

QString SourceDownloadJob::progressCaption(int percent) const
{
    return u"正在下载源宝贝库存数据...("_s + QString::number(percent) + u"%)"_s;
}

TopCall SourceDownloadJob::callFor(const QString& entry) const
{
    return TopMethods::taobao_items_list_get(entry, SessionUse::Never);
}

bool SourceDownloadJob::processAnswer()
{
    // The simple SKU option is stored as it is clicked, so the setting is its state now.
    const bool simpleSku = ctx().store().params().GetParam(6) == u"1"_s;
    return SourceRowWriter::ProcessXML_Source(ctx().store().db(), ctx().app(), simpleSku, ctx().debugLog());
}

void SourceDownloadJob::finish()
{
    ctx().store().params().SetParam(1, ctx().job().JobStamp);
    panel().setCaption(Finishing);
    applyCustomCodes();
    panel().hide();
    emit listsToRefresh();
    if (ctx().syncPlan().isRunning()) {
        emit handedToSyncPlan();
        return;
    }
    ctx().prompt().info(u"完成\"下载源宝贝库存数据\",请确认."_s);
}

void SourceDownloadJob::applyCustomCodes()
{
    const QSqlDatabase db = ctx().store().db();
    try {
        QList<std::pair<QString, QString>> codes;
        QSqlQuery query = SqlUtil::exec(
            db, u"SELECT num_iid, trim(outer_id2) FROM TB_URL WHERE Tag = 0 AND outer_id2 <> '' ORDER BY Uniqid"_s);
        while (query.next())
            codes.append({query.value(0).toString(), query.value(1).toString()});

        StoreTransaction transaction(db);
        PreparedStatement update(db, u"UPDATE TB_Source SET outer_id = ? WHERE num_iid = ?"_s);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            panel().setProgressCaption(Finishing + QString::number(i + 1) + u'/' + QString::number(codes.size()));
            // "null" stands for a merchant code set to empty.
            const QString code = codes.at(i).second == u"null"_s ? QString() : codes.at(i).second;
            update.run({code, codes.at(i).first});
        }
        transaction.commit();
    } catch (const SqlUtil::SqlError& e) {
        ctx().debugLog().append(e.message + u"\r\n"_s + e.statement);
    }
}

QString SourceDownloadJob::errorPrefix(const QString&) const
{
    return u"下载失败."_s;
}
