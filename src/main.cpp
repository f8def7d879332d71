// The executable: builds the application context, shows the splash, opens the store and, one second
// later, the main window.
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/Endpoints.h"
#include "app/ProgramInfo.h"
#include "app/QtPrompt.h"
#include "app/TfrmLoginShow.h"
#include "app/TfrmMain.h"
#include "app/Timing.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // The embedded browsers of the web login share the application's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProgramInfo::ProductName());
    QApplication::setApplicationDisplayName(ProgramInfo::ProductName());
    QApplication::setApplicationVersion(ProgramInfo::VersionText());
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));

    // Chinese buttons (是/否) in message boxes.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QtPrompt prompt;
    Timing timing;
    SystemClock clock;
    AppContext ctx(prompt, timing, clock, Endpoints::fromEnvironment(), AppPaths::resolve());

    TfrmLoginShow splash(timing);
    splash.show();
    if (!ctx.openStore())
        return 1;

    std::unique_ptr<TfrmMain> mainWindow;
    QObject::connect(&splash, &TfrmLoginShow::elapsed, &application, [&] {
        try {
            mainWindow = std::make_unique<TfrmMain>(ctx);
        } catch (const std::exception& e) {
            splash.hide();
            prompt.error(QString::fromLocal8Bit(e.what()), Prompt::fatalTitle());
            QApplication::exit(1);
            return;
        }
        splash.hide();
        mainWindow->show();
    });
    const int result = QApplication::exec();
    mainWindow.reset();
    return result;
}
