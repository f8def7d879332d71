#include "operations/UploadHistory.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/ReportListModel.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QList<ListColumn> runColumns()
{
    return {{u"时间"_s, 150}, {u"类型"_s, 170}, {u"店铺"_s, 150}, {u"发送"_s, 70},
            {u"成功"_s, 70},  {u"失败"_s, 70},  {u"未确认"_s, 70}};
}

QList<ListColumn> entryColumns()
{
    return {{u"宝贝名称"_s, 200}, {u"宝贝数字ID"_s, 100}, {u"SKUID"_s, 100}, {u"上传前"_s, 60},
            {u"上传后"_s, 60},    {u"结果"_s, 70},        {u"说明"_s, 230},  {u"时间"_s, 140}};
}
} // namespace

UploadHistory::UploadHistory(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_runs(new ReportListModel(runColumns(), {false, true}, this))
    , m_entries(new ReportListModel(entryColumns(), {false, true}, this))
{
}

QString UploadHistory::kindText(const QString& kind)
{
    static const QList<std::pair<QString, QString>> texts = {
        {SendJournal::Stock, u"上传库存"_s},       {SendJournal::StockUndo, u"撤销库存上传"_s},
        {SendJournal::Price, u"更新价格"_s},       {SendJournal::Listing, u"商品上架"_s},
        {SendJournal::Delisting, u"商品下架"_s},   {SendJournal::PlannedTime, u"计划上架时间"_s},
        {SendJournal::ListNow, u"仓库立刻上架"_s},
    };
    for (const auto& [k, text] : texts) {
        if (k == kind)
            return text;
    }
    return kind;
}

QString UploadHistory::resultText(const SendJournal::Entry& entry)
{
    return SendJournal::stateText(entry.state);
}

void UploadHistory::pruneOld(AppContext& ctx)
{
    constexpr int KeepDays = 90;
    StoreGuard::run(ctx.prompt(), [&] {
        const Params& params = ctx.store().params();
        params.EnsureParam(ParamNo::JournalKeepDays, QString::number(KeepDays), u"上传记录保留天数"_s);
        // 0 (or less) keeps every run.
        const int days = params.GetIntParam(ParamNo::JournalKeepDays, KeepDays);
        if (days <= 0)
            return;
        SendJournal(ctx.store().db()).prune(ctx.clock().now().addDays(-days).toString(u"yyyy/MM/dd HH:mm:ss"_s));
    });
}

void UploadHistory::load()
{
    QList<SendJournal::Run> runs;
    QList<QString> marks;
    StoreGuard::run(m_ctx.prompt(), [&] {
        const SendJournal journal(m_ctx.store().db());
        runs = journal.runs();
        for (const SendJournal::Run& run : std::as_const(runs)) {
            QString mark;
            if (run.kind == SendJournal::Stock && journal.hasUndo(run.id))
                mark = journal.toUndo(run.id).isEmpty() ? u"(已撤销)"_s : u"(部分撤销)"_s;
            marks << mark;
        }
    });
    m_shown = runs;
    QList<ListRow> rows;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const SendJournal::Run& run = runs.at(i);
        ListRow row;
        row.cells << run.startedAt << kindText(run.kind) + marks.value(i) << run.account << QString::number(run.sent)
                  << QString::number(run.applied) << QString::number(run.refused) << QString::number(run.unknown);
        row.key = run.id;
        row.highlighted = run.refused + run.unknown > 0;
        rows << row;
    }
    m_runs->setRows(rows);
    showRun(rows.isEmpty() ? -1 : 0);
}

void UploadHistory::showRun(int row)
{
    const qint64 run = runAt(row);
    QList<SendJournal::Entry> entries;
    if (run > 0)
        StoreGuard::run(m_ctx.prompt(), [&] { entries = SendJournal(m_ctx.store().db()).entries(run); });
    m_shownRun = run;
    m_shownEntries = entries;
    QList<ListRow> rows;
    for (const SendJournal::Entry& entry : std::as_const(entries)) {
        ListRow r;
        r.cells << entry.title << entry.numIid << entry.skuId << entry.before << entry.intended << resultText(entry)
                << entry.answer << entry.sentAt;
        r.key = entry.id;
        r.highlighted = entry.state != SendJournal::State::Applied;
        if (SendJournal::isInDoubt(entry.state) && SendJournal::isIncrement(entry))
            r.note
                = u"无法确认这次上传是否已在店铺生效:请核对店铺中的数量,然后选择\"已在店铺生效\"或\"未生效,重新发送\""_s;
        rows << r;
    }
    m_entries->setRows(rows);
}

qint64 UploadHistory::runAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_shown.at(row).id : 0;
}

bool UploadHistory::canUndo(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return false;
    const SendJournal::Run& run = m_shown.at(row);
    if (run.kind != SendJournal::Stock || run.applied == 0)
        return false;
    bool possible = false;
    StoreGuard::run(m_ctx.prompt(), [&] {
        const SendJournal journal(m_ctx.store().db());
        possible = journal.lastRun(SendJournal::Stock, run.account) == run.id && !journal.toUndo(run.id).isEmpty();
    });
    return possible;
}

bool UploadHistory::canResolve(int row) const
{
    if (row < 0 || row >= m_shownEntries.size())
        return false;
    const SendJournal::Entry& entry = m_shownEntries.at(row);
    return SendJournal::isInDoubt(entry.state) && SendJournal::isIncrement(entry);
}

QString UploadHistory::resolveQuestion(const SendJournal::Entry& entry, bool applied)
{
    const QString what = u"宝贝 \""_s + entry.title + u"\"("_s + entry.numIid + u") SKU "_s
        + (entry.skuId.isEmpty() ? u"无"_s : entry.skuId) + u": 上传前 "_s + entry.before + u", 应为 "_s
        + entry.intended;
    if (applied)
        return u"确认这次上传已在店铺生效?\r\n"_s + what + u"\r\n确认后不会再为这次上传重新发送."_s;
    return u"确认这次上传没有在店铺生效?\r\n"_s + what + u"\r\n确认后,下次上传库存时会重新发送."_s;
}

bool UploadHistory::resolve(int row, bool applied)
{
    if (!canResolve(row))
        return false;
    const SendJournal::Entry entry = m_shownEntries.at(row);
    if (!m_ctx.prompt().ask(resolveQuestion(entry, applied)))
        return false;
    const QString when = m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    const QSqlDatabase db = m_ctx.store().db();
    StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::TargetRows | StoreWrites::Other);
    const bool stored = StoreGuard::run(m_ctx.prompt(), [&] {
        StoreTransaction::run(db, [&] {
            const SendJournal journal(db);
            if (applied) {
                journal.settle(entry.id, SendJournal::State::Applied, u"用户确认: 已在店铺生效"_s, when);
                // As after its own answer: the row has had its incremental upload.
                SqlUtil::exec(db, u"UPDATE TB_Object SET bCheck = 0 WHERE Uniqid = ?"_s, {entry.rowKey});
            } else {
                journal.settle(entry.id, SendJournal::State::Lost, u"用户确认: 未在店铺生效,下次上传时重新发送"_s,
                               when);
            }
        });
    });
    if (!stored)
        return false;
    const qint64 run = m_shownRun;
    load();
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).id == run)
            showRun(i);
    }
    return true;
}
