#include "common/Gbk.h"

#include "common/CodePages.h"
#include "common/GbkCodePageConverter.h"
#include "common/GbkIcuConverter.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Gbk {

namespace {
// ICU where Qt has it; else the system's code pages, which nearly every seller's Windows has. Chosen once:
// the sort key of a list encodes once per row. With neither, the ICU converter's empty texts stand and the
// start-up check refuses to run.
const Converter& converter()
{
    static const Converter& chosen = []() -> const Converter& {
        static const IcuConverter icu;
        if (icu.works())
            return icu;
        if (const CodePages* pages = CodePages::system()) {
            static const CodePageConverter system(*pages);
            if (system.works())
                return system;
        }
        return icu;
    }();
    return chosen;
}
} // namespace

bool converterExists(const char* name)
{
    return QStringEncoder(name).isValid() && QStringDecoder(name).isValid();
}

bool isAvailable()
{
    return converter().works();
}

QByteArray encode(const QString& text)
{
    return converter().encode(text);
}

QString decode(QByteArrayView bytes)
{
    return converter().decode(bytes);
}

bool canEncode(const QString& text)
{
    return converter().canEncode(text);
}

QByteArray encodeGb18030(const QString& text)
{
    return converter().encodeGb18030(text);
}

std::optional<QString> decodeStrict(QByteArrayView bytes)
{
    return converter().decodeStrict(bytes);
}

std::optional<QString> decodeGbk(QByteArrayView bytes)
{
    return converter().decodeGbk(bytes);
}

std::optional<QString> decodeGb18030(QByteArrayView bytes)
{
    return converter().decodeGb18030(bytes);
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

bool isGbkName(QStringView charset)
{
    static const QStringList names = {u"gbk"_s, u"gb2312"_s, u"cp936"_s, u"windows-936"_s, u"x-gbk"_s};
    return names.contains(charset, Qt::CaseInsensitive);
}

bool isGb18030Name(QStringView charset)
{
    return charset.compare(u"gb18030", Qt::CaseInsensitive) == 0;
}

} // namespace Gbk
