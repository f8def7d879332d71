#include "common/AppContext.h"

using namespace Qt::StringLiterals;

AppContext::AppContext(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths,
                       TADOMain& store, SecretStore& secrets)
    : m_prompt(prompt)
    , m_timing(timing)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
    , m_paths(std::move(paths))
    , m_store(store)
    , m_secrets(secrets, timing)
    , m_sourceBusy(u"正在处理中..."_s, false)
    , m_targetBusy(u"正在处理中..."_s, true)
    , m_coordinator(prompt, timing)
{
}
