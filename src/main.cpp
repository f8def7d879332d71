// The executable: the application, its translations and the start-up sequence.
#include "app/ProgramIcon.h"
#include "app/Startup.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Endpoints.h"
#include "common/Gbk.h"
#include "common/ProgramInfo.h"
#include "common/SystemKeychain.h"
#include "common/Timing.h"
#include "widgets/QtPrompt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <exception>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // The embedded browsers of the web login share the application's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Also the window class under X11 (see the desktop entry's StartupWMClass). No application display name:
    // Qt would add it to every window's title ("提示 — Vornik").
    QApplication::setApplicationName(ProgramInfo::ProductName());
    QApplication::setApplicationVersion(ProgramInfo::VersionText());
    // The desktop entry the program belongs to (its app id under Wayland), for the name and icon docks show.
    QGuiApplication::setDesktopFileName(ProgramInfo::DesktopFileName());
    // Every window and dialog without an icon of its own takes this one.
    QApplication::setWindowIcon(ProgramIcon::load());
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));

    // Chinese buttons (是/否) in message boxes.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QtPrompt prompt;
    Timing timing;
    SystemClock clock;
    SystemKeychain keychain;
    try {
        Startup startup(prompt, timing, clock, Endpoints::fromEnvironment(), AppPaths::resolve(), keychain,
                        &Gbk::isAvailable);
        QObject::connect(&startup, &Startup::failed, &application, [] { QApplication::exit(1); });
        if (!startup.begin())
            return 1;
        return QApplication::exec();
    } catch (const std::exception& e) {
        // Nothing may end the program without a word.
        prompt.error(QString::fromUtf8(e.what()), QtPrompt::fatalTitle());
        return 1;
    }
}
