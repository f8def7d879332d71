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
    const auto first = std::find_if(text.cbegin(), text.cend(), isDigit);
    const auto end = std::find_if_not(first, text.cend(), isDigit);
    return QString(first, end - first);
}

} // namespace ItemNumber
