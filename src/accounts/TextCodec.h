#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A value, or the error that kept it from being made. Codec errors are returned, never thrown.
template<typename T>
struct CodecResult
{
    T value{};
    QString error; // empty when value holds the result

    bool ok() const { return error.isEmpty(); }
};

// The text codecs of stored passwords: a 6-bit text encoding over the build's own alphabet order and
// DES in ECB mode with zero padding. Texts handed to them are byte strings.
namespace TextCodec {

// ceil(8n/6) alphabet characters for n bytes; no fill character is ever written.
QString Encode64(QByteArrayView bytes);
// Reading stops at the first character that is not in the alphabet; bits that do not make a whole
// byte are dropped.
QByteArray Decode64(QStringView text);

// The plain text padded with zero bytes to whole 8-byte blocks, each block enciphered on its own under
// the first 8 bytes of the key text (zero-extended when shorter). A plain text whose last byte is zero
// cannot be told from its padding and is refused with nullLastCharError().
CodecResult<QByteArray> DesEncryptText(QByteArrayView plain, QByteArrayView keyText);
// The whole 8-byte blocks deciphered (a shorter tail is ignored), then every trailing zero byte removed.
QByteArray DesDecryptText(QByteArrayView cipher, QByteArrayView keyText);

QString nullLastCharError();

} // namespace TextCodec
