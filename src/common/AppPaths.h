#pragma once

#include "BuildSettings.h"

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps its files. The data folder (AppPath) is the program's own folder when it is
// writable (portable use), otherwise the per-user application data folder; VORNIK_HOME overrides both.
struct AppPaths
{
    QString programDir; // folder of the program file, ending with "/"
    QString appPath; // data folder, ending with "/"

    QString storeFile() const { return appPath + QStringLiteral("TBData/TBData.db"); }
    QString tipsFile() const { return appPath + QStringLiteral("VNKTips.txt"); }
    QString updater() const { return programDir + QString::fromUtf16(BuildSettings::UpdaterName); }

    static AppPaths forDataFolder(const QString& dataDir, const QString& programDir = QString());
    // Needs a QCoreApplication with its application name set.
    static AppPaths resolve(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};
