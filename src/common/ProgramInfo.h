#pragma once

#include "BuildSettings.h"

#include <QString>

// Program-wide values baked in at build time.
namespace ProgramInfo {
inline QString ProductName()
{
    return QString::fromUtf16(BuildSettings::ProductName);
}
inline QString VersionText()
{
    return QString::fromUtf16(BuildSettings::VersionText);
}
inline QString BuildDate()
{
    return QString::fromUtf16(BuildSettings::BuildDate);
}
// The id of the program's desktop entry (example.vornik.Vornik.desktop without the suffix).
inline QString DesktopFileName()
{
    return QString::fromUtf16(BuildSettings::DesktopFileName);
}
// "Vornik V1.0": the product name and the first three characters of the version.
inline QString WindowCaption()
{
    return ProductName() + QStringLiteral(" V") + VersionText().left(3);
}
} // namespace ProgramInfo
