#include "operations/PlannedTimes.h"

using namespace Qt::StringLiterals;

namespace PlannedTimes {

QString timeText(const QDateTime& when)
{
    return when.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QMap<int, QString> define(const QList<bool>& checked, const QDateTime& start, int intervalMinutes, const QTime& dayEnd)
{
    // Wall-clock arithmetic: the planned times are texts of the shop's local time, so no daylight saving
    // rule may move them.
    QDateTime next(start.date(), start.time(), Qt::UTC);
    const QTime startOfDay = next.time();
    const QString endText = dayEnd.toString(u"HH:mm:ss"_s);
    QMap<int, QString> planned;
    for (qsizetype row = checked.size() - 1; row >= 0; --row) {
        if (!checked.at(row))
            continue;
        const QString text = timeText(next);
        planned.insert(static_cast<int>(row), text);
        // Compared as texts, as the times are shown and sent.
        const QString dayEndText = next.date().toString(u"yyyy-MM-dd"_s) + u' ' + endText;
        if (text < dayEndText)
            next = next.addSecs(qint64(intervalMinutes) * 60);
        else
            next = QDateTime(next.date().addDays(1), startOfDay, Qt::UTC);
    }
    return planned;
}

} // namespace PlannedTimes
