#pragma once

#include "common/AppPaths.h"
#include "common/Endpoints.h"

#include <QObject>

#include <functional>
#include <memory>

class AppContext;
class Clock;
class Prompt;
class SecretStore;
class SecretsAtStart;
class StoreLock;
class TADOMain;
class TfrmLoginShow;
class TfrmMain;
class Timing;

// The start-up sequence: the GBK check, one copy per data folder, the splash, the store, one second after the splash
// shows the main window, and then the secrets (moved into the system keychain, the app secret read back), which no
// window waits for. The main window follows however long a message box of the store's opening stays open: a splash
// second that passes meanwhile is remembered. Any error on the way is shown under "错误".
class Startup : public QObject
{
    Q_OBJECT

public:
    Startup(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths,
            SecretStore& secrets, std::function<bool()> gbkAvailable);
    ~Startup() override;

    // Shows the splash and opens the store. False when the program must end (the reason has been shown).
    bool begin();

    TfrmMain* mainWindow() const { return m_mainWindow.get(); }
    StoreLock* lock() const { return m_lock.get(); }
    AppContext* context() const { return m_ctx.get(); }

    static QString gbkMissingMessage();

signals:
    // The main window could not be created once the event loop ran; the program ends with exit code 1.
    void failed();

private:
    void releaseQuit();
    void splashElapsed();
    // Shows the main window once the splash second has passed, then reads the secrets.
    void showMainWindowWhenReady();
    // False, after the message, when the main window could not be created.
    bool showMainWindow();

    Prompt& m_prompt;
    const Timing& m_timing;
    const Clock& m_clock;
    Endpoints m_endpoints;
    AppPaths m_paths;
    SecretStore& m_secrets;
    std::function<bool()> m_gbkAvailable;
    std::unique_ptr<StoreLock> m_lock;
    std::unique_ptr<TADOMain> m_store;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<SecretsAtStart> m_secretsAtStart;
    std::unique_ptr<TfrmLoginShow> m_splash;
    std::unique_ptr<TfrmMain> m_mainWindow;
    bool m_storeOpen = false;
    bool m_splashElapsed = false;
    // The application's own setting, kept off until the main window shows (see begin()).
    bool m_quitOnLastWindowClosed = true;
    bool m_quitHeld = false;
};
