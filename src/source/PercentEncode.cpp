#include "source/PercentEncode.h"

#include "common/Gbk.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace FormEncoding {

QString PercentEncode(const QString& text)
{
    // Qt keeps letters, digits and -._~; we keep !$'()*@ as well and encode "~". Every "%" of the result
    // starts an escape, so "%20" can only be a space.
    QByteArray encoded = Gbk::encode(text).toPercentEncoding("!$'()*@", "~");
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

} // namespace FormEncoding
