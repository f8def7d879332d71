#include "common/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
constexpr const char* Name = "GBK";
constexpr const char* Gb18030 = "GB18030";
}

bool converterExists(const char* name)
{
    return QStringEncoder(name).isValid() && QStringDecoder(name).isValid();
}

bool isAvailable()
{
    return converterExists(Name) && converterExists(Gb18030);
}

QByteArray encode(const QString& text)
{
    // One stateless converter per thread: opening a converter costs far more than a short text, and the
    // sort key of a list calls this once per row.
    thread_local QStringEncoder encoder(Name, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder(Name, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool canEncode(const QString& text)
{
    return decode(encode(text)) == text;
}

QByteArray encodeGb18030(const QString& text)
{
    thread_local QStringEncoder encoder(Gb18030, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

std::optional<QString> decodeStrict(QByteArrayView bytes)
{
    // A fresh decoder per text: its error flag stays set once raised.
    QStringDecoder decoder(Gb18030, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    if (isByteSequence(bytes))
        return decode(bytes);
    return std::nullopt;
}

bool isByteSequence(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b <= 0x80)
            continue;
        if (b == 0xFF || i + 1 == bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes.at(++i));
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}

} // namespace Gbk
