#pragma once

#include "store/SqlUtil.h"
#include "top/TopJob.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Runs the job to its end (completed or halted); false when it did not start or did not end in time.
inline bool runToEnd(TopJob& job, const std::function<bool()>& start, int timeoutMs = 30000)
{
    QSignalSpy completed(&job, &TopJob::completed);
    QSignalSpy halted(&job, &TopJob::halted);
    if (!start())
        return false;
    return QTest::qWaitFor([&] { return !completed.isEmpty() || !halted.isEmpty(); }, timeoutMs);
}

// The states of the send journal's entries, in the order they were written, joined by commas.
inline QString journalStates(const QSqlDatabase& db)
{
    return SqlUtil::scalar(db, u"SELECT group_concat(State) FROM (SELECT State FROM _SendJournal ORDER BY Uniqid)"_s)
        .toString();
}
