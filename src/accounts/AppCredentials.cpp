#include "accounts/AppCredentials.h"

#include "BuildSettings.h"
#include "common/Endpoints.h"
#include "common/TTBAPP.h"
#include "store/SqlUtil.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace AppCredentials {

AppKeyRow readAppKeyRow(const QSqlDatabase& db)
{
    AppKeyRow row;
    try {
        QSqlQuery query = SqlUtil::exec(db, u"SELECT bCheck, appkey, AppSecret, SecretPlace FROM _AppKey LIMIT 1"_s);
        if (query.next()) {
            row.use = query.value(0).toInt() != 0;
            row.appKey = query.value(1).toString();
            row.appSecret = query.value(2).toString();
            row.place = static_cast<SecretPlace>(query.value(3).toInt());
        }
    } catch (const SqlUtil::SqlError&) {
        // No usable row: the built-in credentials apply.
    }
    return row;
}

void fillApiRecord(TTBAPP& app, const AppKeyRow& row, const Endpoints& endpoints)
{
    if (row.use) {
        app.AppKey = row.appKey.trimmed();
        app.AppSecret = row.appSecret.trimmed();
    } else {
        app.AppKey = QString::fromUtf16(BuildSettings::DefaultAppKey);
        app.AppSecret = QString::fromUtf16(BuildSettings::DefaultAppSecret);
    }
    app.RestURL = endpoints.restUrl;
    app.RestReferer = endpoints.restReferer;
    app.ContainerURL = containerUrl(endpoints, app.AppKey);
}

QString containerUrl(const Endpoints& endpoints, const QString& appKey)
{
    return endpoints.containerUrl + u"?appkey="_s + appKey;
}

} // namespace AppCredentials
