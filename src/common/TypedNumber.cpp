#include "common/TypedNumber.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace TypedNumber {

namespace {
Reading refused(const QString& message)
{
    Reading reading;
    reading.state = Reading::State::Refused;
    reading.message = message;
    return reading;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

QString refusedText(const QString& typed)
{
    return u"\""_s + typed + u"\"不是有效的数字"_s;
}

Reading read(const QString& typed)
{
    // Full-width digits, signs, comma and point (an input method's defaults) to their ASCII forms.
    const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    if (text.isEmpty() || text == u"-"_s || text == u"+"_s) {
        Reading reading;
        reading.state = Reading::State::Incomplete;
        return reading;
    }
    qsizetype at = 0;
    const bool negative = text.front() == u'-';
    if (negative || text.front() == u'+')
        ++at;
    QString whole;
    QString fraction;
    bool separator = false;
    QChar separatorChar;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (isAsciiDigit(c)) {
            (separator ? fraction : whole).append(c);
        } else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
            separatorChar = c;
        } else {
            return refused(refusedText(typed));
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return refused(refusedText(typed));
    if (separatorChar == u',' && !whole.isEmpty() && fraction.size() == 3)
        return refused(u"\""_s + typed + u"\"中的逗号可能是小数点,也可能是千位分隔符:请去掉逗号,小数用小数点"_s);
    bool ok = false;
    double value = (whole.isEmpty() ? u"0"_s : whole).append(u'.').append(fraction).append(u'0').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return refused(refusedText(typed));
    if (negative && value != 0)
        value = -value; // "-0" is 0, never a negative zero that prints as "-0.00"
    Reading reading;
    reading.state = Reading::State::Number;
    reading.value = value;
    reading.decimals = int(fraction.size());
    return reading;
}

Reading readWhole(const QString& typed)
{
    Reading reading = read(typed);
    if (reading.ok() && reading.value != std::trunc(reading.value))
        return refused(u"\""_s + typed + u"\"不是整数"_s);
    reading.decimals = 0;
    return reading;
}

} // namespace TypedNumber
