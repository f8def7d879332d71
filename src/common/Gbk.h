#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// "The system's ANSI code page": GBK (code page 936) on every platform, for CSV files, storefront pages,
// form percent-encoding, passwords and the pinyin-order sort key. Converted by ICU where Qt has it, else by
// the system's code pages (Qt's Windows builds leave ICU out); both write and read alike (GbkConverter.h).
namespace Gbk {

// Whether GBK and GB18030 can be converted here at all. Without GBK every stored password would read back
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
// Bytes read as GBK alone, or as GB18030 alone; nothing when a byte sequence is no character of it. For a
// text that declares its charset (an answer, a page).
std::optional<QString> decodeGbk(QByteArrayView bytes);
std::optional<QString> decodeGb18030(QByteArrayView bytes);
// Whether bytes are built as GBK: ASCII, the euro sign 0x80, or a lead byte 0x81-0xFE followed by a trail
// byte 0x40-0x7E or 0x80-0xFE. The platform's GBK converter maps other bytes to private-use characters
// without reporting an error, so this is checked first.
bool isByteSequence(QByteArrayView bytes);

// Whether a declared charset names GBK (also by GB2312, its subset, as browsers read it) or GB18030: texts
// in them are converted here, since a Qt without ICU knows neither name.
bool isGbkName(QStringView charset);
bool isGb18030Name(QStringView charset);

} // namespace Gbk
