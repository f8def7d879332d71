#include "common/HeadingAnchors.h"

#include <QHash>

namespace HeadingAnchors {

QString anchorOf(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c.isMark() || c == u'-' || c == u'_')
            anchor += c;
        else if (c == u' ')
            anchor += u'-';
    }
    return anchor;
}

QStringList anchorsOf(const QStringList& headings)
{
    QStringList anchors;
    QHash<QString, int> seen;
    for (const QString& heading : headings) {
        const QString anchor = anchorOf(heading);
        const int earlier = seen.value(anchor);
        anchors << (earlier == 0 ? anchor : anchor + u'-' + QString::number(earlier));
        seen[anchor] = earlier + 1;
    }
    return anchors;
}

} // namespace HeadingAnchors
