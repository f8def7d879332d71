#include "common/WebAddress.h"

using namespace Qt::StringLiterals;

QUrl WebAddress::webPageUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return QUrl();
    return url;
}
