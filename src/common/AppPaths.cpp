#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
QString withSeparator(const QString& dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}
} // namespace

AppPaths AppPaths::forDataFolder(const QString& dataDir, const QString& programDir)
{
    AppPaths paths;
    paths.appPath = withSeparator(dataDir);
    paths.programDir = programDir.isEmpty() ? paths.appPath : withSeparator(programDir);
    return paths;
}

QString AppPaths::installedGuideFile() const
{
    return QDir::cleanPath(programDir + u"../share/doc/vornik/用户指南.md"_s);
}

QString AppPaths::guideFile() const
{
    for (const QString& path : {installedGuideFile(), QDir::cleanPath(programDir + u"docs/用户指南.md"_s),
                                QDir::cleanPath(programDir + u"../docs/用户指南.md"_s)}) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

AppPaths AppPaths::resolve(const QProcessEnvironment& env)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString home = env.value(u"VORNIK_HOME"_s).trimmed();
    if (!home.isEmpty())
        return forDataFolder(home, programDir);
    if (QFileInfo(programDir).isWritable())
        return forDataFolder(programDir, programDir);
    return forDataFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), programDir);
}
