#include "sync/RunLogList.h"

#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

namespace {
QList<ListColumn> columns()
{
    return {{u"开始时间"_s, 130}, {u"结束时间"_s, 130}, {u"执行"_s, 330},   {u"帐号"_s, 90},
            {u"结果"_s, 140},     {u"下载宝贝"_s, 60},  {u"下载SKU"_s, 60}, {u"上传SKU"_s, 60},
            {u"已生效"_s, 50},    {u"被拒绝"_s, 50},    {u"未上传"_s, 50},  {u"原因"_s, 400}};
}

QString firstLine(const QString& text)
{
    return text.section(u"\r\n"_s, 0, 0).section(u'\n', 0, 0);
}
} // namespace

RunLogList::RunLogList(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_model(new ReportListModel(columns(), {false, true}, this))
{
}

void RunLogList::load()
{
    QList<RunLog::Entry> entries;
    StoreGuard::run(m_ctx.prompt(), [&] { entries = RunLog(m_ctx.store().db()).entries(); });
    m_entries = entries;
    QList<ListRow> rows;
    for (const RunLog::Entry& e : std::as_const(m_entries)) {
        ListRow row;
        row.key = e.id;
        row.cells << e.startedAt << e.endedAt << e.what << e.account << RunLog::endingText(e.ending)
                  << QString::number(e.items) << QString::number(e.skus) << QString::number(e.sent)
                  << QString::number(e.applied) << QString::number(e.refused) << QString::number(e.held + e.banned)
                  << firstLine(e.reason);
        // Trouble in red.
        row.highlighted = RunLog::isTrouble(e.ending);
        rows << row;
    }
    m_model->setRows(rows);
}

QString RunLogList::detail(int row) const
{
    return row >= 0 && row < m_entries.size() ? detailOf(m_entries.at(row)) : QString();
}

QString RunLogList::detailOf(const RunLog::Entry& e)
{
    QStringList lines;
    lines << e.what;
    lines << u"帐号: "_s + e.account;
    lines << u"开始: "_s + e.startedAt + u"    结束: "_s + (e.endedAt.isEmpty() ? u"(未结束)"_s : e.endedAt);
    lines << u"结果: "_s + RunLog::endingText(e.ending);
    if (!e.reason.isEmpty())
        lines << u"原因: "_s + QString(e.reason).replace(u"\r\n"_s, u"\n"_s);
    lines << u"下载: "_s + QString::number(e.items) + u" 个宝贝, "_s + QString::number(e.skus) + u" 个SKU"_s;
    lines << u"上传: 发送 "_s + QString::number(e.sent) + u" 个SKU, 已生效 "_s + QString::number(e.applied)
            + u", 被拒绝 "_s + QString::number(e.refused) + u", 暂缓 "_s + QString::number(e.held)
            + u", 因接口调用超限未发送 "_s + QString::number(e.banned);
    if (!e.details.isEmpty()) {
        lines << QString() << u"详情:"_s;
        lines << e.details;
    }
    if (!e.notices.isEmpty()) {
        lines << QString() << u"已发送的通知:"_s;
        lines << e.notices;
    }
    return lines.join(u'\n');
}
