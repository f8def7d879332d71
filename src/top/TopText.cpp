/*
 * Text helpers for the answer parsers, each working on a QString by repeated indexOf searches.
 * They find a marked span, split on a separator with an optional limit, count non-overlapping
 * matches, find the n-th character and check decimal text. roundedPercent turns a count into a
 * percentage with half-to-even rounding. Every helper works on its own, with no state shared
 * between calls.
 */
#include "top/TopText.h"

using namespace Qt::StringLiterals;

namespace TopText {

QString TextBetween(const QString& text, const QString& open, const QString& close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return QString();
    // The close marker is searched only after the end of open: in "a[b]c" with "[" and "]", start
    // is 1, from is 2, end is 3, giving "b".
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0)
        return QString();
    return text.mid(from, end - from);
}

QStringList SplitText(const QString& text, const QString& separator, int limit)
{
    // With no separator there is nothing to split on, so the whole text comes back as one part.
    if (separator.isEmpty())
        return {text};
    QStringList parts;
    qsizetype from = 0;
    int honoured = 0;
    // A limit of zero or less means no limit: "a,b,c" with limit 1 gives "a" and "b,c"; with 0 it
    // gives three parts.
    while (limit <= 0 || honoured < limit) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        parts << text.mid(from, at - from);
        from = at + separator.size();
        ++honoured;
    }
    // The tail is always added, so a text without the separator gives one part, and a trailing
    // separator gives an empty last part.
    parts << text.mid(from);
    return parts;
}

QStringList SplitList(const QString& text, const QString& separator)
{
    return SplitText(text, separator, 0);
}

int CountText(const QString& pattern, const QString& text)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    // The next search starts after the whole match, so "aaa" holds "aa" once.
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + pattern.size()))
        ++count;
    return count;
}

int NthCharPos(int n, QChar ch, const QString& text)
{
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == ch && ++seen == n)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsDecimalText(const QString& text)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.'))
        return false;
    int dots = 0;
    for (const QChar c : text) {
        if (c == u'.') {
            if (++dots > 1)
                return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

int roundedPercent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    const qint64 numerator = done * 100;
    qint64 quotient = numerator / total;
    const qint64 twiceRemainder = 2 * (numerator % total);
    // Half-to-even rounding: 1 of 8 is 12.5, and the even 12 stays 12; 3 of 8 is 37.5 with
    // remainder 4, twice that equals 8, and the odd 37 becomes 38.
    if (twiceRemainder > total || (twiceRemainder == total && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

} // namespace TopText
