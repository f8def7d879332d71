#pragma once

#include "common/AppPaths.h"
#include "common/BusyPanel.h"
#include "common/DebugLog.h"
#include "common/Endpoints.h"
#include "common/StoreWrites.h"
#include "common/SyncPlanState.h"
#include "common/TTBAPP.h"
#include "common/TimedKeychain.h"
#include "common/WorkCoordinator.h"

class Clock;
class Prompt;
class SecretStore;
class TADOMain;
class Timing;

// Everything the subsystems share, built once by the composition (main, or a test) and passed by
// reference. The store is owned by the composition and opened before any window reads it. No job
// state lives here: jobs own theirs.
class AppContext
{
public:
    AppContext(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths,
               TADOMain& store, SecretStore& secrets);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Prompt& prompt() const { return m_prompt; }
    const Timing& timing() const { return m_timing; }
    const Clock& clock() const { return m_clock; }
    const Endpoints& endpoints() const { return m_endpoints; }
    const AppPaths& paths() const { return m_paths; }
    TADOMain& store() const { return m_store; }
    // The system keychain (a stand-in in tests) under its time limit, and whether secrets may be written to it
    // in this run: while they may not, they are kept enciphered in the store and moved at the next start.
    TimedKeychain& secrets() { return m_secrets; }
    bool keychainAvailable() const { return m_secrets.isUsable(); }

    TTBAPP& app() { return m_app; }
    const TTBAPP& app() const { return m_app; }

    // The panel of source-side work (source download, source list fill) and the panel of target-side work
    // (target downloads, uploads, login, target list fill).
    BusyPanel& sourceBusy() { return m_sourceBusy; }
    BusyPanel& targetBusy() { return m_targetBusy; }
    DebugLog& debugLog() { return m_debugLog; }
    // What runs, and what a command may do meanwhile.
    WorkCoordinator& coordinator() { return m_coordinator; }
    StoreWrites& storeWrites() { return m_storeWrites; }
    SyncPlanState& syncPlan() { return m_syncPlan; }

private:
    Prompt& m_prompt;
    const Timing& m_timing;
    const Clock& m_clock;
    Endpoints m_endpoints;
    AppPaths m_paths;
    TADOMain& m_store;
    TimedKeychain m_secrets;
    TTBAPP m_app;
    BusyPanel m_sourceBusy;
    BusyPanel m_targetBusy;
    DebugLog m_debugLog;
    WorkCoordinator m_coordinator;
    StoreWrites m_storeWrites;
    SyncPlanState m_syncPlan;
};
