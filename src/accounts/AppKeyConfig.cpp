#include "accounts/AppKeyConfig.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "common/WebAddress.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "top/TopText.h"

using namespace Qt::StringLiterals;

AppKeyConfig::AppKeyConfig(AppContext& ctx)
    : m_ctx(ctx)
{
}

AppCredentials::AppKeyRow AppKeyConfig::load() const
{
    AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    row.appKey = row.appKey.trimmed();
    row.appSecret = row.appSecret.trimmed();
    return row;
}

AppKeyConfig::Outcome AppKeyConfig::confirm(const AppCredentials::AppKeyRow& fields)
{
    const AppCredentials::AppKeyRow row{fields.use, fields.appKey.trimmed(), fields.appSecret.trimmed()};
    Prompt& prompt = m_ctx.prompt();
    if (row.use) {
        if (row.appKey.isEmpty()) {
            prompt.warning(u"请输入淘宝 App Key 值."_s);
            return {false, Field::AppKey};
        }
        if (!TopText::IsDecimalText(row.appKey)) {
            prompt.warning(u"输入的 App Key 值,格式不正确."_s);
            return {false, Field::AppKey};
        }
        if (row.appSecret.isEmpty()) {
            prompt.warning(u"请输入淘宝 App Secret 值."_s);
            return {false, Field::AppSecret};
        }
    }

    // The table holds one row and has no row key: every row is the row.
    const bool stored = StoreGuard::run(prompt, [&] {
        SqlUtil::exec(m_ctx.store().db(), u"UPDATE _AppKey SET bCheck = ?, appkey = ?, AppSecret = ?"_s,
                      {row.use ? 1 : 0, row.appKey, row.appSecret});
    });
    if (!stored)
        return {false, Field::None};
    prompt.info(u"配置完成,请确认"_s);
    // Only the credentials change here; the addresses of the record stay as they are until the dialog closes.
    TTBAPP chosen;
    AppCredentials::fillApiRecord(chosen, row, m_ctx.endpoints());
    m_ctx.app().AppKey = chosen.AppKey;
    m_ctx.app().AppSecret = chosen.AppSecret;
    return {true, Field::None};
}

void AppKeyConfig::rebuildContainerUrl(AppContext& ctx)
{
    ctx.app().ContainerURL = AppCredentials::containerUrl(ctx.endpoints(), ctx.app().AppKey);
}

QUrl AppKeyConfig::openPlatformUrl(const Endpoints& endpoints)
{
    return WebAddress::webPageUrl(endpoints.openUrl);
}
