#include "app/ProgramIcon.h"

#include <QDir>

using namespace Qt::StringLiterals;

QIcon ProgramIcon::load()
{
    QIcon icon;
    const QDir folder(u":/icons/vornik"_s);
    for (const QString& name : folder.entryList({u"*.png"_s}, QDir::Files))
        icon.addFile(folder.filePath(name));
    if (icon.isNull())
        icon.addFile(folder.filePath(u"vornik.svg"_s));
    return icon;
}
