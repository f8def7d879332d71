#include "common/Endpoints.h"

#include "BuildSettings.h"

#include <QUrl>

using namespace Qt::StringLiterals;

Endpoints Endpoints::builtIn()
{
    Endpoints e;
    e.restUrl = QString::fromUtf16(BuildSettings::TopUrl);
    e.restReferer = QString::fromUtf16(BuildSettings::TopReferer);
    e.containerUrl = QString::fromUtf16(BuildSettings::ContainerUrl);
    e.container2Url = QString::fromUtf16(BuildSettings::Container2Url);
    e.loginUrl = QString::fromUtf16(BuildSettings::LoginUrl);
    e.itemUrl = QString::fromUtf16(BuildSettings::ItemUrl);
    e.mallItemUrl = QString::fromUtf16(BuildSettings::MallItemUrl);
    e.marketDomain = QString::fromUtf16(BuildSettings::MarketDomain);
    e.mallDomain = QString::fromUtf16(BuildSettings::MallDomain);
    e.shopExample = QString::fromUtf16(BuildSettings::ShopExample);
    e.mallShopExample = QString::fromUtf16(BuildSettings::MallShopExample);
    e.mallShopPattern = QString::fromUtf16(BuildSettings::MallShopPattern);
    e.tipsUrl = QString::fromUtf16(BuildSettings::TipsUrl);
    e.openUrl = QString::fromUtf16(BuildSettings::OpenUrl);
    e.siteUrl = QString::fromUtf16(BuildSettings::SiteUrl);
    e.feedbackMail = QString::fromUtf16(BuildSettings::FeedbackMail);
    return e;
}

Endpoints Endpoints::fromEnvironment(const QProcessEnvironment& env)
{
    Endpoints e = builtIn();
    const auto take = [&env](const QString& name, QString& field) {
        const QString value = env.value(name).trimmed();
        if (!value.isEmpty())
            field = value;
    };
    const QString builtInRest = e.restUrl;
    take(u"VORNIK_TOP_URL"_s, e.restUrl);
    if (e.restUrl != builtInRest)
        e.restReferer = rootOf(e.restUrl);
    take(u"VORNIK_CONTAINER_URL"_s, e.containerUrl);
    take(u"VORNIK_CONTAINER2_URL"_s, e.container2Url);
    take(u"VORNIK_LOGIN_URL"_s, e.loginUrl);
    take(u"VORNIK_ITEM_URL"_s, e.itemUrl);
    take(u"VORNIK_MALL_ITEM_URL"_s, e.mallItemUrl);
    take(u"VORNIK_MARKET_DOMAIN"_s, e.marketDomain);
    take(u"VORNIK_MALL_DOMAIN"_s, e.mallDomain);
    take(u"VORNIK_TIPS_URL"_s, e.tipsUrl);
    take(u"VORNIK_OPEN_URL"_s, e.openUrl);
    return e;
}

QString Endpoints::rootOf(const QString& url)
{
    const QUrl parsed(url);
    return parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString()
        + u'/';
}
