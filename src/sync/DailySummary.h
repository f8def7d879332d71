#pragma once

#include "store/RunLog.h"

#include <QDate>
#include <QList>
#include <QString>

class Params;

// The plan's summary of a day, for a seller who wants one notice a day besides the troubles: how many runs,
// how they ended, and what was sent. Made up at the first run after midnight, for the days since the last one.
namespace DailySummary {

// The summary's title and text for the entries of the days from `firstDay` up to before `today`.
QString title(const QDate& firstDay, const QDate& lastDay);
QString text(const QList<RunLog::Entry>& entries);

// Whether a summary is due today, and from which day: the day after the last summary (setting 316). The first
// time there is none: the count starts today. Throws SqlUtil::SqlError.
struct Due
{
    bool due = false;
    QDate firstDay;
};
Due dueOn(const Params& params, const QDate& today);
// Marks the summary made up to today. Throws SqlUtil::SqlError.
void madeUpTo(const Params& params, const QDate& today);

} // namespace DailySummary
