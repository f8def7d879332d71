#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// "The system's ANSI code page": GBK (code page 936) on every platform, for CSV files, storefront pages,
// form percent-encoding, passwords and the pinyin-order sort key.
namespace Gbk {
QByteArray encode(const QString& text);
QString decode(QByteArrayView bytes);
} // namespace Gbk
