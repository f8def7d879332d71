#include "common/ItemNumber.h"

#include <algorithm>

namespace ItemNumber {

namespace {
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

bool isValid(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isDigit);
}

QString mended(const QString& text)
{
    const QString ascii = text.normalized(QString::NormalizationForm_KC).trimmed();
    const auto end = std::find_if_not(ascii.cbegin(), ascii.cend(), isDigit);
    const qsizetype digits = end - ascii.cbegin();
    // What an address puts after the id.
    static const QString tails = QStringLiteral("&?#/ \t");
    if (digits == 0 || (end != ascii.cend() && !tails.contains(*end)))
        return QString();
    return ascii.left(digits);
}

} // namespace ItemNumber
