#pragma once

#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <memory>

// Either busy panel shows: what a user sees of work that runs.
inline bool isBusy(AppContext& ctx)
{
    return ctx.sourceBusy().isVisible() || ctx.targetBusy().isVisible();
}

// The program's context for a test: a temporary data folder with its store opened and its secrets read as at the
// program's start, a scripted prompt, a keychain in memory, time scaled down (a ten-second countdown passes in
// half a second) and a mock clock.
class TestContext
{
public:
    explicit TestContext(const Endpoints& endpoints = Endpoints::builtIn(), double timeScale = 0.05);
    // A context on another data folder that shares a keychain with another context: a second copy of the data
    // on the same machine. Not opened: reopen() starts it (after the test has queued its answers).
    TestContext(const QString& dataFolder, MemoryKeychain& sharedKeychain);

    bool isOpen() const { return m_open; }
    AppContext& ctx() { return *m_ctx; }
    ScriptedPrompt& prompt() { return m_prompt; }
    MemoryKeychain& keychain() { return m_sharedKeychain ? *m_sharedKeychain : m_keychain; }
    MockClock& clock() { return m_clock; }
    const Timing& timing() const { return m_timing; }
    const TempStore& temp() const { return m_temp; }
    AppPaths paths() const { return m_folder.isEmpty() ? m_temp.paths() : AppPaths::forDataFolder(m_folder); }
    QSqlDatabase db() const;

    // A new context on the same data folder, as at the next start of the program (the keychain stays).
    bool reopen();
    // Closes the store and drops the context (before a test changes the file behind it).
    void close();
    // Signs with the simulator's test app (12345678) and sends to the endpoints' gateway.
    void useTestApp();
    // The store has seen the shop stamp an item's last change on a quantity update, as after the first one that
    // was answered: a lost increment is told from one that sales took back.
    void shopStampsChanges();

    // The addresses of a simulator listening at baseUrl ("http://127.0.0.1:P").
    static Endpoints simulatorEndpoints(const QString& baseUrl);

private:
    TempStore m_temp;
    ScriptedPrompt m_prompt;
    MemoryKeychain m_keychain;
    MemoryKeychain* m_sharedKeychain = nullptr;
    QString m_folder; // empty: m_temp's
    Timing m_timing;
    MockClock m_clock;
    Endpoints m_endpoints;
    std::unique_ptr<TADOMain> m_store;
    std::unique_ptr<AppContext> m_ctx;
    bool m_open = false;
};
