/*
 * Runs the source stock download as a TypedJob over batches of item ids. buildJobList reads the
 * checked source ids from TB_URL, and prepare resets the counts and opens the staged rows. callFor
 * turns each batch into a taobao.items.list.get call, and processAnswer writes that call's rows
 * into the stage. finish copies the custom merchant codes onto the staged rows, replaces TB_Source
 * with them together with the update time in one transaction, and counts the result. discard drops
 * the stage instead.
 */
#include "source/SourceDownloadJob.h"

#include "common/AppContext.h"
#include "common/ItemNumber.h"
#include "common/Prompt.h"
#include "source/ItemListStore.h"
#include "source/SourceRowWriter.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopMethods.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
const QString Finishing = u"下载完毕,正在刷新并保存数据..."_s;
}

SourceDownloadJob::SourceDownloadJob(AppContext& ctx, QObject* parent)
    : TypedJob(
        ctx,
        [&ctx] {
            Settings settings;
            settings.panel = &ctx.sourceBusy();
            settings.name = u"下载源宝贝库存数据"_s;
            settings.lane = WorkCoordinator::Lane::Source;
            settings.timerMs = 200;
            settings.retry = RetryPolicy::Countdown;
            settings.failureStopsTrayAnimation = true;
            settings.showsCancel = true;
            return settings;
        }(),
        parent)
    , m_rows(ctx.store().db(), u"TB_Source"_s, SourceRowWriter::columns())
{
}

QString SourceDownloadJob::skippedIdsText(const QStringList& ids)
{
    // At most ten ids are named. With twelve skipped ids, the text names the first ten and ends in
    // a line of dots.
    constexpr int Named = 10;
    QString text = u"以下 %1 个商品ID不是数字,不能下载,已跳过(请在\"配置源下载源\"中修改或删除):"_s.arg(ids.size());
    for (const QString& id : ids.mid(0, Named))
        text += u"\r\n"_s + id;
    if (ids.size() > Named)
        text += u"\r\n..."_s;
    return text;
}

QList<IdBatch> SourceDownloadJob::buildJobList()
{
    QStringList ids;
    QStringList skipped;
    const bool read = StoreGuard::run(prompt(), [&] {
        QSqlQuery query = SqlUtil::exec(ctx().store().db(),
                                        u"SELECT trim(num_iid) FROM TB_URL WHERE Tag = 0 AND bCheck = 1 "
                                        u"AND trim(num_iid) <> '' ORDER BY Uniqid"_s);
        while (query.next()) {
            const QString id = query.value(0).toString();
            // One id that is no item number fails the whole request it goes in: it is left out and named.
            (ItemNumber::isValid(id) ? ids : skipped) << id;
        }
    });
    // When the read fails there are no batches, so no request is sent and no further warning is
    // shown.
    if (!read)
        return {};
    if (!skipped.isEmpty())
        prompt().warning(skippedIdsText(skipped));
    if (ids.isEmpty())
        prompt().warning(u"没有配置源下载源,请进入<配置源下载源>进行配置勾选"_s);
    return IdBatch::of(ids);
}

bool SourceDownloadJob::prepare()
{
    // The counts are cleared so that a run which never reaches finish reports none.
    m_counts = {};
    // Opening the stage goes through StoreGuard, so a store error makes prepare return false.
    return StoreGuard::run(prompt(), [this] { m_rows.begin(); });
}

QString SourceDownloadJob::progressCaption(int percent) const
{
    return u"正在下载源宝贝库存数据...("_s + QString::number(percent) + u"%)"_s;
}

TopCall SourceDownloadJob::callFor(const IdBatch& entry) const
{
    return TopMethods::taobao_items_list_get(entry.numIids, SessionUse::Never);
}

void SourceDownloadJob::processAnswer(const QString& answer)
{
    // The simple SKU option is stored as it is clicked, so the setting is its state now.
    const bool simpleSku = ctx().store().params().GetParam(ParamNo::SimpleSku) == u"1"_s;
    SourceRowWriter::ProcessXML_Source(ctx().store().db(), answer, simpleSku, m_rows.insertSql());
}

void SourceDownloadJob::finish()
{
    // The custom codes go onto the staged rows before the replace, so TB_Source never receives
    // downloaded rows without them.
    showCaption(Finishing);
    applyCustomCodes();
    const QSqlDatabase db = ctx().store().db();
    StoreTransaction::run(db, [&] {
        m_rows.replace();
        ctx().store().params().storeParam(ParamNo::SourceUpdateTime, JobStamp);
    });
    // The counts are read after the commit: distinct item ids first, then all SKU rows.
    QSqlQuery counted = SqlUtil::exec(db, u"SELECT COUNT(DISTINCT num_iid), COUNT(*) FROM TB_Source"_s);
    if (counted.next())
        m_counts = {counted.value(0).toInt(), counted.value(1).toInt()};
}

void SourceDownloadJob::applyCustomCodes()
{
    const QSqlDatabase db = ctx().store().db();
    QList<std::pair<QString, QString>> codes;
    // The codes are read in full and the query is finished before the update transaction opens.
    QSqlQuery query = SqlUtil::exec(
        db, u"SELECT trim(num_iid), trim(outer_id2) FROM TB_URL WHERE Tag = 0 AND outer_id2 <> '' ORDER BY Uniqid"_s);
    while (query.next())
        codes.append({query.value(0).toString(), query.value(1).toString()});
    query.finish();

    StoreTransaction::run(db, [&] {
        PreparedStatement update(db, u"UPDATE "_s + m_rows.stage() + u" SET outer_id = ? WHERE num_iid = ?"_s);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            // The caption counts the items done, for example "...3/40" while the third of 40 codes
            // is applied.
            showProgressCaption(Finishing + QString::number(i + 1) + u'/' + QString::number(codes.size()));
            const QString& code = codes.at(i).second;
            // A code that ItemListStore::isNullCode accepts is bound as an empty QString. Any
            // other code replaces outer_id on every staged row of that item id.
            update.run({ItemListStore::isNullCode(code) ? QString() : code, codes.at(i).first});
        }
    });
}

QString SourceDownloadJob::completionMessage() const
{
    return u"完成\"下载源宝贝库存数据\",请确认."_s;
}

QString SourceDownloadJob::errorPrefix(const QString&) const
{
    return u"下载失败."_s;
}

void SourceDownloadJob::discard()
{
    m_rows.discard();
}
