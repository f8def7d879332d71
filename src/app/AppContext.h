#pragma once

#include "app/AppPaths.h"
#include "app/BusyPanel.h"
#include "app/DebugLog.h"
#include "app/Endpoints.h"
#include "app/TTBAPP.h"
#include "sync/SyncPlanState.h"
#include "top/JobState.h"

#include <memory>

class Clock;
class Prompt;
class TADOMain;
class Timing;

// Everything the program shares, built once in main() and passed by reference.
class AppContext
{
public:
    AppContext(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Prompt& prompt() const { return m_prompt; }
    const Timing& timing() const { return m_timing; }
    const Clock& clock() const { return m_clock; }
    const Endpoints& endpoints() const { return m_endpoints; }
    const AppPaths& paths() const { return m_paths; }

    // Opens the store (TADOMain); false when it cannot be opened and the program must end.
    bool openStore();
    TADOMain& store() const { return *m_store; }

    TTBAPP& app() { return m_app; }
    const TTBAPP& app() const { return m_app; }

    // The first panel serves source-side work, the second target-side work.
    BusyPanel& busy1() { return m_busy1; }
    BusyPanel& busy2() { return m_busy2; }
    DebugLog& debugLog() { return m_debugLog; }
    JobState& job() { return m_job; }
    SyncPlanState& syncPlan() { return m_syncPlan; }

    // The busy rule: commands that start remote work, open a configuration window or refill a list do
    // nothing while either busy panel is visible.
    bool isBusy() const { return m_busy1.isVisible() || m_busy2.isVisible(); }

private:
    Prompt& m_prompt;
    const Timing& m_timing;
    const Clock& m_clock;
    Endpoints m_endpoints;
    AppPaths m_paths;
    std::unique_ptr<TADOMain> m_store;
    TTBAPP m_app;
    BusyPanel m_busy1;
    BusyPanel m_busy2;
    DebugLog m_debugLog;
    JobState m_job;
    SyncPlanState m_syncPlan;
};
