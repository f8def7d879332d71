#pragma once

#include "common/GbkConverter.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Gbk {

// Bytes read by a Qt converter of that name, or nothing when a byte sequence is no character of it. A fresh
// decoder per text: its error flag stays set once raised.
std::optional<QString> decodeStrictly(const char* name, QByteArrayView bytes);

// ICU's converters through Qt's names "GBK" (ICU's copy of Windows' code page 936) and "GB18030". Qt's
// Windows builds leave ICU out, and there these names convert nothing.
class IcuConverter final : public Converter
{
private:
    QByteArray toGbk(QStringView text, bool* lossy) const override;
    QString fromGbk(QByteArrayView bytes) const override;
    std::optional<QString> fromGbkStrictly(QByteArrayView bytes) const override;
    QByteArray toGb18030(QStringView text) const override;
    std::optional<QString> fromGb18030(QByteArrayView bytes) const override;
};

} // namespace Gbk
