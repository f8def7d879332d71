#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// "The system's ANSI code page": GBK (code page 936) on every platform, for CSV files, storefront pages,
// form percent-encoding, passwords and the pinyin-order sort key.
namespace Gbk {

// Whether this Qt can convert GBK at all. Without it every stored password would read back empty, so the
// program refuses to start.
bool isAvailable();
// Whether Qt has a converter of that name.
bool converterExists(const char* name);

QByteArray encode(const QString& text);
QString decode(QByteArrayView bytes);

// Whether every character of text has a GBK form; encode() writes "?" for one that has none.
bool canEncode(const QString& text);

} // namespace Gbk
