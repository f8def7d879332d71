#pragma once

#include <QString>
#include <QStringList>

// Text helpers the answer parsers are built on.
namespace TopText {

// The text between the first occurrence of open and the first occurrence of close after it; empty when
// either marker is missing or nothing lies between.
QString TextBetween(const QString& text, const QString& open, const QString& close);

// The parts between occurrences of separator, the part after the last one included. With a positive
// limit at most that many separators are honoured and the rest stays in the last part.
QStringList SplitText(const QString& text, const QString& separator, int limit);
// The same without a limit.
QStringList SplitList(const QString& text, const QString& separator);

// The number of (non-overlapping) occurrences of pattern in text.
int CountText(const QString& pattern, const QString& text);

// The 1-based position of the n-th occurrence of ch in text; 0 when there are fewer than n.
int NthCharPos(int n, QChar ch, const QString& text);

// Digits and at most one ".", neither first nor last; no sign. "0.5", "10.5" and "100.5" all pass.
bool IsDecimalText(const QString& text);

// A count rounded to a whole percentage of a total, exact halves to the even neighbour.
int roundedPercent(qint64 done, qint64 total);

} // namespace TopText
