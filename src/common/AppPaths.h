#pragma once

#include "BuildSettings.h"

#include <QProcessEnvironment>
#include <QString>

// Where the program keeps its files. The data folder (AppPath) is the program's own folder when it is
// writable (portable use), otherwise the per-user application data folder; VORNIK_HOME overrides both.
// An installed copy keeps its data per user even where it may write its folder (root, or a Windows user with
// administrator rights), so that it uses one store however it is started. Installed is a copy in the folder
// the build installs the program to (/usr/bin for the Debian package), and one in a folder the Windows
// installer chose, which it marks with its list of installed files.
struct AppPaths
{
    // The list the Windows installer writes beside the program (packaging/windows/vornik.nsi, INSTALL_LIST).
    static constexpr char16_t InstallerListName[] = u"uninstall.lst";

    QString programDir; // folder of the program file, ending with "/"
    QString appPath; // data folder, ending with "/"

    QString storeFile() const { return appPath + QStringLiteral("TBData/TBData.db"); }
    QString tipsFile() const { return appPath + QStringLiteral("VNKTips.txt"); }
    QString updater() const { return programDir + QString::fromUtf16(BuildSettings::UpdaterName); }
    // The seller's guide: where a package installs it (share/doc/vornik beside bin), in docs/ beside a
    // portable copy or an installed Windows program, or in the source tree above a build folder. The
    // first that exists; empty when there is none.
    QString guideFile() const;
    // Where guideFile() looks first, to name in a message when it finds nothing.
    QString installedGuideFile() const;

    static AppPaths forDataFolder(const QString& dataDir, const QString& programDir = QString());
    // Needs a QCoreApplication with its application name set.
    static AppPaths resolve(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // The rule of resolve() for a program in programDir; installedProgramDir empty: no installed location
    // (the installer's list still marks a folder as installed).
    static AppPaths choose(const QString& programDir, const QString& installedProgramDir, const QString& perUserDir,
                           const QProcessEnvironment& env);
    // Whether a file can be created in the folder: tried, since permission bits do not tell (Windows ACLs).
    static bool canCreateFilesIn(const QString& folder);
};
