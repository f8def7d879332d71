#include "support/TestContext.h"

#include "accounts/SecretsAtStart.h"

#include <QTest>

using namespace Qt::StringLiterals;

TestContext::TestContext(const Endpoints& endpoints, double timeScale)
    : m_timing(timeScale)
    , m_endpoints(endpoints)
{
    // A test never reaches the maker's server: without a simulator, the main window's tips refresh
    // fetches nothing.
    if (m_endpoints.tipsUrl == Endpoints::builtIn().tipsUrl)
        m_endpoints.tipsUrl.clear();
    reopen();
}

TestContext::TestContext(const QString& dataFolder, MemoryKeychain& sharedKeychain)
    : m_sharedKeychain(&sharedKeychain)
    , m_folder(dataFolder)
    , m_timing(0.05)
    , m_endpoints(Endpoints::builtIn())
{
    m_endpoints.tipsUrl.clear();
}

bool TestContext::reopen()
{
    close();
    m_store = std::make_unique<TADOMain>(m_prompt);
    m_ctx = std::make_unique<AppContext>(m_prompt, m_timing, m_clock, m_endpoints, paths(), *m_store, keychain());
    m_open = m_temp.isValid() && m_store->DataModuleCreate(paths().storeFile());
    if (m_open) {
        // What the program's start does before its main window shows.
        SecretsAtStart secrets(*m_ctx);
        secrets.start();
        m_open = QTest::qWaitFor([&secrets] { return secrets.isFinished(); }, 30000);
    }
    return m_open;
}

void TestContext::close()
{
    m_ctx.reset();
    m_store.reset();
    m_open = false;
}

QSqlDatabase TestContext::db() const
{
    return m_ctx->store().db();
}

void TestContext::useTestApp()
{
    TTBAPP& app = m_ctx->app();
    app.AppKey = u"12345678"_s;
    app.AppSecret = u"0123456789abcdef0123456789abcdef"_s;
    app.RestURL = m_endpoints.restUrl;
    app.RestReferer = m_endpoints.restReferer;
}

void TestContext::shopStampsChanges()
{
    m_ctx->store().params().EnsureParam(ParamNo::ShopStampsChanges, u"1"_s, QString());
    m_ctx->store().params().SetParam(ParamNo::ShopStampsChanges, u"1"_s);
}

Endpoints TestContext::simulatorEndpoints(const QString& baseUrl)
{
    Endpoints e = Endpoints::builtIn();
    e.restUrl = baseUrl + u"/router/rest"_s;
    e.restReferer = baseUrl + u'/';
    e.containerUrl = baseUrl + u"/container"_s;
    e.container2Url = baseUrl + u"/container2"_s;
    e.loginUrl = baseUrl + u"/member/login.jhtml"_s;
    e.itemUrl = baseUrl + u"/item.htm"_s;
    e.mallItemUrl = baseUrl + u"/mall/item.htm"_s;
    e.openUrl = baseUrl + u'/';
    e.tipsUrl = baseUrl + u"/VNKTIPS.asp"_s;
    return e;
}
