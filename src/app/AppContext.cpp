#include "app/AppContext.h"

#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

AppContext::AppContext(Prompt& prompt, const Timing& timing, const Clock& clock, Endpoints endpoints, AppPaths paths)
    : m_prompt(prompt)
    , m_timing(timing)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
    , m_paths(std::move(paths))
    , m_busy1(u"正在处理中..."_s, false)
    , m_busy2(u"正在处理中..."_s, true)
{
}

AppContext::~AppContext() = default;

bool AppContext::openStore()
{
    m_store = std::make_unique<TADOMain>(m_prompt);
    return m_store->DataModuleCreate(m_paths.storeFile());
}
