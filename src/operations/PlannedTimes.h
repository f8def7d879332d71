#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

// The planned listing times of the warehouse rows: the bottom-most checked row is listed at the start, each
// checked row above it the interval later, until a row reaches the day's end; that row keeps its time and the
// next one moves to the following day at the start's time of day.
namespace PlannedTimes {

// "yyyy-MM-dd HH:mm:ss"
QString timeText(const QDateTime& when);

// The planned time of each checked row (by its position in checked), walking from the last row to the first.
// Unchecked rows have no entry. intervalMinutes from 1 up.
QMap<int, QString> define(const QList<bool>& checked, const QDateTime& start, int intervalMinutes, const QTime& dayEnd);

} // namespace PlannedTimes
