#include "common/GbkConverter.h"

#include "common/Gbk.h"

using namespace Qt::StringLiterals;

namespace Gbk {

bool Converter::works() const
{
    const QString gbkText = u"中€"_s;
    const QByteArray gbkBytes("\xD6\xD0\x80");
    const QString gb18030Text = u"中\U0001F600"_s;
    const QByteArray gb18030Bytes("\xD6\xD0\x94\x39\xFC\x36");
    return encode(gbkText) == gbkBytes && decodeGbk(gbkBytes) == gbkText && encodeGb18030(gb18030Text) == gb18030Bytes
        && decodeGb18030(gb18030Bytes) == gb18030Text;
}

bool Converter::canEncode(QStringView text) const
{
    bool lossy = false;
    toGbk(text, &lossy);
    return !lossy;
}

std::optional<QString> Converter::decodeGbk(QByteArrayView bytes) const
{
    // Both back-ends read some bytes outside GBK's structure (0xFF) as private-use characters without an error.
    if (!isByteSequence(bytes))
        return std::nullopt;
    return fromGbkStrictly(bytes);
}

std::optional<QString> Converter::decodeStrict(QByteArrayView bytes) const
{
    if (std::optional<QString> text = fromGb18030(bytes))
        return text;
    if (isByteSequence(bytes))
        return fromGbk(bytes);
    return std::nullopt;
}

} // namespace Gbk
