#include "common/GbkIcuConverter.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
constexpr const char* GbkName = "GBK";
constexpr const char* Gb18030Name = "GB18030";
} // namespace

std::optional<QString> decodeStrictly(const char* name, QByteArrayView bytes)
{
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// One stateless converter of each kind per thread: opening a converter costs far more than a short text, and
// the sort key of a list encodes once per row.
QByteArray IcuConverter::toGbk(QStringView text, bool* lossy) const
{
    thread_local QStringEncoder encoder(GbkName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // The encoder's error flag stays set once raised; reading the bytes back tells for this text alone.
    if (lossy)
        *lossy = fromGbk(bytes) != text;
    return bytes;
}

QString IcuConverter::fromGbk(QByteArrayView bytes) const
{
    thread_local QStringDecoder decoder(GbkName, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

std::optional<QString> IcuConverter::fromGbkStrictly(QByteArrayView bytes) const
{
    return decodeStrictly(GbkName, bytes);
}

QByteArray IcuConverter::toGb18030(QStringView text) const
{
    thread_local QStringEncoder encoder(Gb18030Name, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

std::optional<QString> IcuConverter::fromGb18030(QByteArrayView bytes) const
{
    return decodeStrictly(Gb18030Name, bytes);
}

} // namespace Gbk
