#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// "The system's ANSI code page": GBK (code page 936) on every platform, for CSV files, storefront pages,
// form percent-encoding, passwords and the pinyin-order sort key.
namespace Gbk {

// Whether this Qt can convert GBK and GB18030 at all. Without GBK every stored password would read back
// empty, so the program refuses to start.
bool isAvailable();
// Whether Qt has a converter of that name.
bool converterExists(const char* name);

QByteArray encode(const QString& text);
QString decode(QByteArrayView bytes);

// Whether every character of text has a GBK form; encode() writes "?" for one that has none.
bool canEncode(const QString& text);

// GB18030: the same bytes as GBK for every GBK character, and a four-byte form for every other one, so no
// character is lost. The program's CSV files are written in it.
QByteArray encodeGb18030(const QString& text);
// Bytes read as GB18030, or as GBK when only GBK reads them (the euro sign 0x80 of Windows' code page);
// nothing when neither does.
std::optional<QString> decodeStrict(QByteArrayView bytes);
// Whether bytes are built as GBK: ASCII, the euro sign 0x80, or a lead byte 0x81-0xFE followed by a trail
// byte 0x40-0x7E or 0x80-0xFE. The platform's GBK converter maps other bytes to private-use characters
// without reporting an error, so this is checked first.
bool isByteSequence(QByteArrayView bytes);

} // namespace Gbk
