#pragma once

#include "HttpMessage.h"

#include <QMap>
#include <QString>

namespace fakemarket {

// Gathers a gateway request's parameters from its query string and form body.
class TopParams
{
public:
    // Query parameters first; a name repeated later (or in the body) keeps its first value, as the
    // servlet containers behind the real gateway do.
    static QMap<QString, QString> fromRequest(const HttpRequest& request);
    // application/x-www-form-urlencoded: '+' is a space, then %XX decoding, then UTF-8.
    static void decodeForm(const QByteArray& encoded, QMap<QString, QString>& into);
};

} // namespace fakemarket
