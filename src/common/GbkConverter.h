#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace Gbk {

// The seam over one back-end: ICU's converters where Qt has them, the system's code pages where it has not
// (Windows). A back-end gives the five conversions below; what the program asks for is built from them here,
// once for both, so that a file, a page or a password reads and writes alike on every machine.
class Converter
{
public:
    virtual ~Converter() = default;

    // Whether this back-end converts here: a known text each way in GBK, with the euro sign of Windows' code
    // page, and in GB18030, with a four-byte form that a GBK converter under GB18030's name would not write.
    bool works() const;

    QByteArray encode(QStringView text) const { return toGbk(text, nullptr); }
    QString decode(QByteArrayView bytes) const { return fromGbk(bytes); }
    bool canEncode(QStringView text) const;
    QByteArray encodeGb18030(QStringView text) const { return toGb18030(text); }
    std::optional<QString> decodeGbk(QByteArrayView bytes) const;
    std::optional<QString> decodeGb18030(QByteArrayView bytes) const { return fromGb18030(bytes); }
    std::optional<QString> decodeStrict(QByteArrayView bytes) const;

private:
    // GBK bytes: "?" for each character GBK has no form for, and nothing for U+FEFF or for a high surrogate
    // that ends the text; *lossy tells whether there was any.
    virtual QByteArray toGbk(QStringView text, bool* lossy) const = 0;
    // GBK read leniently: U+FFFD for a byte sequence that is no character, nothing for a lead byte that ends
    // the bytes.
    virtual QString fromGbk(QByteArrayView bytes) const = 0;
    // GBK read strictly, from bytes already known to be built as GBK: nothing when a sequence is no character.
    virtual std::optional<QString> fromGbkStrictly(QByteArrayView bytes) const = 0;
    // GB18030 bytes: SUB (0x1A) for a lone surrogate, nothing for a high surrogate that ends the text.
    virtual QByteArray toGb18030(QStringView text) const = 0;
    // GB18030 read strictly: nothing when a byte sequence is no character.
    virtual std::optional<QString> fromGb18030(QByteArrayView bytes) const = 0;
};

} // namespace Gbk
