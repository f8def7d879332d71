#include "app/Startup.h"

#include "accounts/SecretsAtStart.h"
#include "app/TfrmLoginShow.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/StoreLock.h"
#include "store/TADOMain.h"

#include <QGuiApplication>
#include <exception>

using namespace Qt::StringLiterals;

Startup::Startup(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths,
                 SecretStore& secrets, std::function<bool()> gbkAvailable)
    : m_prompt(prompt)
    , m_timing(timing)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
    , m_paths(std::move(paths))
    , m_secrets(secrets)
    , m_gbkAvailable(std::move(gbkAvailable))
{
}

Startup::~Startup()
{
    releaseQuit();
    // The windows use the context and the store: they go first.
    m_mainWindow.reset();
    m_splash.reset();
    m_secretsAtStart.reset();
    m_ctx.reset();
    m_store.reset();
    // Released last: the store is closed when the next copy may open it.
    m_lock.reset();
}

QString Startup::gbkMissingMessage()
{
    return u"无法使用GBK字符编码(本机的Qt缺少GBK编码转换),程序不能运行.\r\n"
           u"没有GBK编码,已保存的帐号密码、CSV文件和店铺页面都无法正确读写."_s;
}

bool Startup::begin()
{
    // Without GBK every stored password would read back empty: refuse rather than run wrongly.
    if (!m_gbkAvailable()) {
        m_prompt.error(gbkMissingMessage(), Prompt::fatalTitle());
        return false;
    }
    // One copy per data folder. A folder where no lock can be written is reported by the store's opening.
    TADOMain::makeDataFolder(m_paths.storeFile());
    m_lock = std::make_unique<StoreLock>(m_paths.storeFile());
    StoreLock::Result locked = m_lock->acquire();
    if (locked == StoreLock::Result::HeldByAnotherComputer) {
        // A copy on another computer (a shared data folder) that may have ended without releasing its lock.
        if (!m_prompt.ask(StoreLock::takeOverQuestion(m_lock->holder())))
            return false;
        // A lock that cannot be removed is held open: that copy does run.
        if (m_lock->takeOver() != StoreLock::Result::Acquired) {
            m_prompt.info(StoreLock::alreadyRunningMessage());
            return false;
        }
        locked = StoreLock::Result::Acquired;
    }
    if (locked == StoreLock::Result::HeldByAnother) {
        m_prompt.info(StoreLock::alreadyRunningMessage());
        m_lock->askRunningCopyToShow();
        return false;
    }
    connect(m_lock.get(), &StoreLock::showRequested, this, [this] {
        if (m_mainWindow)
            m_mainWindow->bringToFront();
    });
    // The splash does not keep the application running: a box of the store's opening answered before the main
    // window shows would otherwise close the last window and end the program.
    m_quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    m_quitHeld = true;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_splash = std::make_unique<TfrmLoginShow>(m_timing);
    // Connected before the splash shows: its second may pass while a box of the store's opening is open.
    connect(m_splash.get(), &TfrmLoginShow::elapsed, this, &Startup::splashElapsed);
    m_splash->show();
    try {
        m_store = std::make_unique<TADOMain>(m_prompt);
        if (!m_store->DataModuleCreate(m_paths.storeFile())) {
            m_splash->hide();
            return false;
        }
        m_ctx = std::make_unique<AppContext>(m_prompt, m_timing, m_clock, m_endpoints, m_paths, *m_store, m_secrets);
    } catch (const std::exception& e) {
        m_splash->hide();
        m_prompt.error(QString::fromUtf8(e.what()), Prompt::fatalTitle());
        return false;
    }
    m_storeOpen = true;
    // The splash second may have passed while a box of the store's opening was open. The main window always
    // comes from the event loop, where a failure to create it ends the start-up through failed().
    QMetaObject::invokeMethod(this, &Startup::showMainWindowWhenReady, Qt::QueuedConnection);
    return true;
}

void Startup::releaseQuit()
{
    if (m_quitHeld)
        QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
    m_quitHeld = false;
}

void Startup::splashElapsed()
{
    m_splashElapsed = true;
    showMainWindowWhenReady();
}

void Startup::showMainWindowWhenReady()
{
    if (m_storeOpen && m_splashElapsed && !showMainWindow())
        emit failed();
}

bool Startup::showMainWindow()
{
    if (m_mainWindow)
        return true;
    try {
        m_mainWindow = std::make_unique<TfrmMain>(*m_ctx);
    } catch (const std::exception& e) {
        m_splash->hide();
        m_prompt.error(QString::fromUtf8(e.what()), Prompt::fatalTitle());
        return false;
    }
    m_splash->hide();
    m_mainWindow->show();
    releaseQuit();
    // The keychain may take its time or never answer: it is asked once the main window is there, and only the
    // work that needs a secret waits for it (SecretsAtStart holds it in the coordinator).
    m_secretsAtStart = std::make_unique<SecretsAtStart>(*m_ctx);
    m_secretsAtStart->start();
    return true;
}
