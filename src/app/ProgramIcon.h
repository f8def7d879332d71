#pragma once

#include <QIcon>

// The program's icon, for every window and dialog (QApplication::setWindowIcon).
namespace ProgramIcon {
// The sizes rendered at build time, which Qt reads without any image plugin; a build that had nothing to render
// them with holds the SVG instead, which shows only where Qt's SVG plugins are installed.
QIcon load();
} // namespace ProgramIcon
