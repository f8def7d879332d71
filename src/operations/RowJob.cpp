#include "operations/RowJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "store/TADOMain.h"
#include "target/TargetRow.h"
#include "top/TopText.h"

using namespace Qt::StringLiterals;

RowJob::RowJob(AppContext& ctx, ReportListModel& list, Settings settings, QObject* parent)
    : TopJob(ctx, settings, parent)
    , m_list(list)
{
}

TopJob::Settings RowJob::withoutRetry(AppContext& ctx, const QString& name)
{
    Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = name;
    settings.retry = RetryPolicy::MessageOnly;
    return settings;
}

int RowJob::GetUploadIndex() const
{
    const QList<ListRow>& rows = m_list.rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows.at(r).checked)
            return static_cast<int>(r);
    }
    return -1;
}

void RowJob::takeFirstChecked()
{
    JobRow = -1;
    const QList<ListRow>& rows = m_list.rows();
    for (qsizetype r = 0; r < rows.size() && JobRow < 0; ++r) {
        if (rows.at(r).checked && !isHeld(rows.at(r)))
            JobRow = static_cast<int>(r);
    }
    m_jobRowTaken = JobRow >= 0 ? m_list.row(JobRow) : ListRow();
    JobRowKey = m_jobRowTaken.key;
}

int RowJob::jobRowNow() const
{
    if (JobRow >= 0 && JobRow < m_list.rowCount() && m_list.row(JobRow).key == JobRowKey)
        return JobRow;
    return rowOfKey(JobRowKey);
}

int RowJob::rowOfKey(qint64 key) const
{
    const QList<ListRow>& rows = m_list.rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows.at(r).key == key)
            return static_cast<int>(r);
    }
    return -1;
}

void RowJob::uncheck(int row)
{
    if (row >= 0)
        m_list.setChecked({row}, false);
}

bool RowJob::loadJobList()
{
    // A run that sends nothing has no journal run of its own.
    m_runId = 0;
    m_entries.clear();
    takeFirstChecked();
    if (JobRow < 0) {
        const QString warning = nothingCheckedWarning();
        // Quiet for the plan's own run; a click of the user's is answered, plan or not.
        if (!(isQuiet() && givenByPlan()) && !warning.isEmpty())
            prompt().warning(warning);
        nothingChecked();
        return false;
    }
    const QString question = startQuestion();
    if (!question.isEmpty() && !prompt().ask(question))
        return false;
    beforeRowsTaken();
    // The question may have taken a while: the list is read again.
    takeFirstChecked();
    if (JobRow < 0)
        return false;
    JobTotal = 0;
    for (const ListRow& row : m_list.rows())
        JobTotal += row.checked && !isHeld(row) ? 1 : 0;
    return true;
}

SendJournal RowJob::journal() const
{
    return SendJournal(ctx().store().db());
}

void RowJob::journalSend(const QString& kind, const TopCall& call, SendJournal::Entry entry)
{
    journalCall(kind, call, {std::move(entry)});
}

void RowJob::journalCall(const QString& kind, const TopCall& call, QList<SendJournal::Entry> entries)
{
    const SendJournal log = journal();
    const QString account = ctx().app().UserNick;
    if (m_runId == 0)
        m_runId = log.beginRun(kind, account, JobStamp);
    const QString sentAt = ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    for (SendJournal::Entry& entry : entries) {
        entry.account = account;
        entry.runId = m_runId;
        entry.sentAt = sentAt;
        entry.kind = kind;
        entry.params = call.journalText();
    }
    m_entries.append(log.recordAll(entries));
}

void RowJob::journalSettle(SendJournal::State state, const QString& answer)
{
    for (int i = 0; i < m_entries.size(); ++i)
        journalSettleEntry(i, state, answer);
}

void RowJob::journalSettleEntry(int index, SendJournal::State state, const QString& answer)
{
    if (index < 0 || index >= m_entries.size() || m_entries.at(index) == 0)
        return;
    journal().settle(m_entries.at(index), state, answer, ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s));
    m_entries[index] = 0;
}

void RowJob::refusedByShop(const QString& reason)
{
    journalSettle(SendJournal::State::Refused, reason);
}

void RowJob::clearJobList()
{
    JobRow = -1;
    JobRowKey = 0;
    m_jobRowTaken = ListRow();
}

int RowJob::remaining() const
{
    return JobRow >= 0 ? 1 : 0;
}

TopCall RowJob::headCall()
{
    // Entries of an earlier request that were never settled stay "sent" in the journal, for the reading.
    m_entries.clear();
    const int row = jobRowNow();
    return callForRow(row >= 0 ? m_list.row(row) : m_jobRowTaken);
}

void RowJob::dropHead()
{
    takeFirstChecked();
}

int RowJob::percentDone() const
{
    return TopText::roundedPercent(JobDone, JobTotal);
}

QString RowJob::startCaption() const
{
    return u"店铺:"_s + m_jobRowTaken.cells.value(TargetRow::Account) + u"\r\n"_s + firstProgressCaption();
}
