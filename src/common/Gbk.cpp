#include "common/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
constexpr const char* Name = "GBK";
}

bool converterExists(const char* name)
{
    return QStringEncoder(name).isValid() && QStringDecoder(name).isValid();
}

bool isAvailable()
{
    return converterExists(Name);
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

} // namespace Gbk
