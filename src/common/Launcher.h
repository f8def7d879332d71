#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The platform's shell: opening an address with its default handler and starting another program. Tests
// put a recording launcher in its place, so that no browser, mail program or updater is ever started by them.
class Launcher
{
public:
    virtual ~Launcher() = default;

    virtual bool openUrl(const QUrl& url) = 0;
    // Starts program with these arguments (never through a shell), not waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
    // The full path of an executable found on the search path, empty when there is none.
    virtual QString findProgram(const QString& name) const = 0;
};

class SystemLauncher : public Launcher
{
public:
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir) override;
    QString findProgram(const QString& name) const override;
};
