#pragma once

#include <QString>
#include <QStringList>

// The anchors of a Markdown document's headings, named as the common Markdown renderers name them, so that
// "[公式](#公式)" and "[App Key 设置](#app-key-设置)" lead to their heading in the program's guide window as
// they do on a code host: lower case, letters, digits, "-" and "_" kept, blanks to "-", everything else
// left out; a name already given gets "-1", "-2"... in document order.
namespace HeadingAnchors {

QString anchorOf(const QString& heading);
// One anchor per heading, in order.
QStringList anchorsOf(const QStringList& headings);

} // namespace HeadingAnchors
