#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {
QString withSeparator(const QString& dir)
{
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (canonicalA.isEmpty() || canonicalB.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return canonicalA.compare(canonicalB, Qt::CaseInsensitive) == 0;
#else
    return canonicalA == canonicalB;
#endif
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

bool AppPaths::canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(withSeparator(folder) + u".vornik-write-check-XXXXXX"_s);
    return probe.open(); // removed again when probe goes
}

AppPaths AppPaths::choose(const QString& programDir, const QString& installedProgramDir, const QString& perUserDir,
                          const QProcessEnvironment& env)
{
    const QString home = env.value(u"VORNIK_HOME"_s).trimmed();
    if (!home.isEmpty())
        return forDataFolder(home, programDir);
    const bool installed = (!installedProgramDir.isEmpty() && sameFolder(programDir, installedProgramDir))
        || QFileInfo::exists(withSeparator(programDir) + QString::fromUtf16(InstallerListName));
    if (!installed && canCreateFilesIn(programDir))
        return forDataFolder(programDir, programDir);
    return forDataFolder(perUserDir, programDir);
}

AppPaths AppPaths::resolve(const QProcessEnvironment& env)
{
    return choose(QCoreApplication::applicationDirPath(), QString::fromUtf16(BuildSettings::InstalledProgramDir),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), env);
}
