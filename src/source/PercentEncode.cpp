#include "source/PercentEncode.h"

#include "app/Gbk.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace FormEncoding {

namespace {
bool keptAsIs(unsigned char b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    switch (b) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}
} // namespace

QString PercentEncode(const QString& text)
{
    const QByteArray bytes = Gbk::encode(text);
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (keptAsIs(b)) {
            out += QLatin1Char(c);
        } else if (b == ' ') {
            out += u'+';
        } else {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

} // namespace FormEncoding
