#include "operations/UploadHistory.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/ReportListModel.h"
#include "store/StoreGuard.h"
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
            {u"上传后"_s, 60},    {u"结果"_s, 70},        {u"说明"_s, 230}, {u"时间"_s, 140}};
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
        {SendJournal::Stock, u"上传库存"_s},         {SendJournal::StockUndo, u"撤销库存上传"_s},
        {SendJournal::Price, u"更新价格"_s},         {SendJournal::Listing, u"商品上架"_s},
        {SendJournal::Delisting, u"商品下架"_s},     {SendJournal::PlannedTime, u"计划上架时间"_s},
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
        const int days = std::max(1, params.GetIntParam(ParamNo::JournalKeepDays, KeepDays));
        SendJournal(ctx.store().db())
            .prune(ctx.clock().now().addDays(-days).toString(u"yyyy/MM/dd HH:mm:ss"_s));
    });
}

void UploadHistory::load()
{
    QList<SendJournal::Run> runs;
    StoreGuard::run(m_ctx.prompt(), [&] { runs = SendJournal(m_ctx.store().db()).runs(); });
    m_shown = runs;
    QList<ListRow> rows;
    for (const SendJournal::Run& run : std::as_const(runs)) {
        ListRow row;
        const bool undone = std::any_of(runs.cbegin(), runs.cend(),
                                        [&](const SendJournal::Run& other) { return other.undoOf == run.id; });
        row.cells << run.startedAt << kindText(run.kind) + (undone ? u"(已撤销)"_s : QString()) << run.account
                  << QString::number(run.sent)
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
    QList<ListRow> rows;
    for (const SendJournal::Entry& entry : std::as_const(entries)) {
        ListRow r;
        r.cells << entry.title << entry.numIid << entry.skuId << entry.before << entry.intended << resultText(entry)
                << entry.answer << entry.sentAt;
        r.key = entry.id;
        r.highlighted = entry.state != SendJournal::State::Applied;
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
    bool newest = false;
    StoreGuard::run(m_ctx.prompt(), [&] {
        newest = SendJournal(m_ctx.store().db()).lastRun(SendJournal::Stock, run.account) == run.id;
    });
    if (!newest)
        return false;
    for (const SendJournal::Run& other : m_shown) {
        if (other.undoOf == run.id)
            return false;
    }
    return true;
}
