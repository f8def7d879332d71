#include "target/TargetDownloadJobs.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "source/ItemListStore.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetRowWriter.h"
#include "top/TopMethods.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
constexpr int SkuMerchantCode = 1; // the association value "SKU商家编码"
const QString Finishing = u"下载完毕,正在刷新并保存数据..."_s;

TopJob::Settings targetSettings(AppContext& ctx, const QString& name, TopJob::RetryPolicy retry)
{
    TopJob::Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = name;
    settings.timerMs = 100;
    settings.retry = retry;
    return settings;
}

QString shopCaption(const QString& account, const QString& text)
{
    return u"店铺:"_s + account + u"\r\n"_s + text;
}

bool simpleSku(AppContext& ctx)
{
    return ctx.store().params().GetParam(ParamNo::SimpleSku) == u"1"_s;
}

// The first column of every row of a query, in store order.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList values;
    QSqlQuery query = SqlUtil::exec(db, sql);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// The staged rows replace the account's rows, and the time of the download is stored with them.
// Puts the staged rows in place of the account's; returns what the account's rows now hold.
TopJob::RunCounts replaceAccountRows(AppContext& ctx, const StagedRows& rows, const QString& account,
                                     const QString& stamp)
{
    StoreTransaction::run(ctx.store().db(), [&] {
        rows.replace(u"UserID = ?"_s, {account});
        ctx.store().params().storeParam(ParamNo::TargetUpdateTime, stamp);
    });
    QSqlQuery counted = SqlUtil::exec(
        ctx.store().db(), u"SELECT COUNT(DISTINCT num_iid), COUNT(*) FROM TB_Object WHERE UserID = ?"_s, {account});
    TopJob::RunCounts counts;
    if (counted.next()) {
        counts.items = counted.value(0).toInt();
        counts.skus = counted.value(1).toInt();
    }
    return counts;
}
} // namespace

// ---- job A -------------------------------------------------------------------------------------------

TargetDownloadByCodeJob::TargetDownloadByCodeJob(AppContext& ctx, const ComparisonSelectors& selectors, QObject* parent)
    : TypedJob(ctx, targetSettings(ctx, u"使用源店铺配置下载目标店铺宝贝列表"_s, RetryPolicy::Immediate), parent)
    , m_selectors(selectors)
    , m_rows(ctx.store().db(), u"TB_Object"_s, TargetRowWriter::columns())
{
}

bool TargetDownloadByCodeJob::Download_InitData()
{
    return command(Origin::User, [this] { return confirmed() && launch(); });
}

bool TargetDownloadByCodeJob::confirmed()
{
    Prompt& prompt = ctx().prompt();
    const QSqlDatabase db = ctx().store().db();
    bool targetListExists = false;
    bool sourceRowsExist = false;
    if (!StoreGuard::run(prompt, [&] {
            targetListExists = SqlUtil::scalar(db, u"SELECT 1 FROM TB_URL WHERE Tag = 1 LIMIT 1"_s).isValid();
            sourceRowsExist = SqlUtil::scalar(db, u"SELECT 1 FROM TB_Source LIMIT 1"_s).isValid();
        }))
        return false;
    if (targetListExists) {
        prompt.warning(u"已存在配置目标下载源,请[使用目标店铺配置下载目标店铺宝贝列表]。"_s);
        return false;
    }
    if (!sourceRowsExist) {
        prompt.warning(u"没有定义任何源宝贝数据,请先\"下载源宝贝库存数据\",或\"从文件源获取宝贝库存数据"_s);
        return false;
    }
    return prompt.ask(u"是否 “使用[源店铺配置]下载目标店铺宝贝列表”?"_s);
}

QList<MerchantCode> TargetDownloadByCodeJob::buildJobList()
{
    const bool bySkuCode = m_selectors.association() == SkuMerchantCode;
    QStringList codes;
    // Repeated codes stay: each is asked for, and its rows stored, as often as it occurs.
    const bool read = StoreGuard::run(ctx().prompt(), [&] {
        codes = column(ctx().store().db(),
                       bySkuCode ? u"SELECT trim(outer_id_sku) FROM TB_Source WHERE trim(outer_id_sku) <> '' "
                                   u"ORDER BY Uniqid"_s
                                 : u"SELECT trim(outer_id) FROM TB_URL WHERE bCheck = 1 AND trim(outer_id) <> '' "
                                   u"ORDER BY Uniqid"_s);
    });
    if (!read)
        return {};
    if (codes.isEmpty()) {
        ctx().prompt().warning(bySkuCode ? u"\"未定义下载源\"或\"没有有SKU商家编码的宝贝\"的下载源."_s
                                         : u"\"未定义下载源\"或\"没有有商家编码的宝贝\"的下载源."_s);
        return {};
    }
    QList<MerchantCode> list;
    for (const QString& code : std::as_const(codes))
        list.append({code});
    return list;
}

bool TargetDownloadByCodeJob::prepare()
{
    m_account = ctx().app().UserNick;
    return StoreGuard::run(ctx().prompt(), [this] { m_rows.begin(); });
}

QString TargetDownloadByCodeJob::startCaption() const
{
    return shopCaption(m_account, u"正在下载中...(0%)"_s);
}

QString TargetDownloadByCodeJob::progressCaption(int percent) const
{
    return shopCaption(m_account, u"正在下载目标店铺宝贝列表...("_s + QString::number(percent) + u"%)"_s);
}

TopCall TargetDownloadByCodeJob::callFor(const MerchantCode& entry) const
{
    return TopMethods::taobao_items_custom_get(entry.outerId);
}

void TargetDownloadByCodeJob::processAnswer(const QString& answer)
{
    TargetRowWriter::ProcessXML_Object(ctx().store().db(), answer, simpleSku(ctx()), m_account, m_rows.insertSql());
}

void TargetDownloadByCodeJob::finish()
{
    showCaption(u"下载完成."_s);
    m_counts = replaceAccountRows(ctx(), m_rows, m_account, JobStamp);
}

QString TargetDownloadByCodeJob::errorPrefix(const QString&) const
{
    return u"下载目标店铺数据失败."_s;
}

void TargetDownloadByCodeJob::discard()
{
    m_rows.discard();
}

// ---- job B -------------------------------------------------------------------------------------------

TargetDownloadByListJob::TargetDownloadByListJob(AppContext& ctx, QObject* parent)
    : TypedJob(ctx, targetSettings(ctx, u"使用目标店铺配置下载目标店铺宝贝列表"_s, RetryPolicy::Countdown), parent)
    , m_rows(ctx.store().db(), u"TB_Object"_s, TargetRowWriter::columns())
{
}

bool TargetDownloadByListJob::DownloadByList()
{
    return command(Origin::User, [this] { return confirmed() && launch(); });
}

bool TargetDownloadByListJob::confirmed()
{
    Prompt& prompt = ctx().prompt();
    if (ctx().app().UserNick.trimmed().isEmpty()) {
        prompt.warning(u"请选择登录帐号."_s);
        return false;
    }
    QStringList ids;
    if (!StoreGuard::run(prompt, [&] {
            ids = column(ctx().store().db(),
                         u"SELECT trim(num_iid) FROM TB_URL WHERE Tag = 1 AND bCheck = 1 "
                         u"AND trim(num_iid) <> '' ORDER BY Uniqid"_s);
        }))
        return false;
    if (ids.isEmpty()) {
        prompt.warning(u"没有配置目标店铺下载源,请进入<配置目标店铺下载源>进行配置勾选"_s);
        return false;
    }
    if (!prompt.ask(u"是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?"_s))
        return false;
    m_ids = ids;
    return true;
}

QList<IdBatch> TargetDownloadByListJob::buildJobList()
{
    return IdBatch::of(std::exchange(m_ids, {}));
}

bool TargetDownloadByListJob::prepare()
{
    m_account = ctx().app().UserNick;
    m_seller.clear();
    return StoreGuard::run(ctx().prompt(), [this] { m_rows.begin(); });
}

QString TargetDownloadByListJob::startCaption() const
{
    return shopCaption(m_account, u"正在下载中...(0%)"_s);
}

QString TargetDownloadByListJob::progressCaption(int percent) const
{
    return u"正在下载目标店铺宝贝数据...("_s + QString::number(percent) + u"%)"_s;
}

TopCall TargetDownloadByListJob::callFor(const IdBatch& entry) const
{
    return TopMethods::taobao_items_list_get3(entry.numIids);
}

void TargetDownloadByListJob::processAnswer(const QString& answer)
{
    const QString seller = TargetRowWriter::ProcessXML_Object3(ctx().store().db(), answer, simpleSku(ctx()), m_account,
                                                               m_noOuterId, m_rows.insertSql());
    if (!seller.isEmpty())
        m_seller = seller;
}

void TargetDownloadByListJob::finish()
{
    showCaption(Finishing);
    const QSqlDatabase db = ctx().store().db();
    if (m_noOuterId)
        SqlUtil::exec(db, u"UPDATE "_s + m_rows.stage() + u" SET outer_id = ''"_s);
    applyReplacementCodes();
    m_counts = replaceAccountRows(ctx(), m_rows, m_account, JobStamp);
}

void TargetDownloadByListJob::applyReplacementCodes()
{
    const QSqlDatabase db = ctx().store().db();
    QList<std::pair<QString, QString>> codes;
    QSqlQuery query = SqlUtil::exec(
        db, u"SELECT trim(num_iid), trim(outer_id2) FROM TB_URL WHERE Tag = 1 AND outer_id2 <> '' ORDER BY Uniqid"_s);
    while (query.next())
        codes.append({query.value(0).toString(), query.value(1).toString()});
    query.finish();

    StoreTransaction::run(db, [&] {
        PreparedStatement update(
            db, u"UPDATE "_s + m_rows.stage() + u" SET outer_id = ? WHERE num_iid = ? AND UserID = ?"_s);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            showProgressCaption(Finishing + QString::number(i + 1) + u'/' + QString::number(codes.size()));
            const QString& code = codes.at(i).second;
            update.run({ItemListStore::isNullCode(code) ? QString() : code, codes.at(i).first, m_seller});
        }
    });
}

QString TargetDownloadByListJob::completionMessage() const
{
    return u"完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."_s;
}

QString TargetDownloadByListJob::errorPrefix(const QString&) const
{
    return u"下载失败."_s;
}

void TargetDownloadByListJob::discard()
{
    m_rows.discard();
}
