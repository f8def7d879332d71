#pragma once

#include "HttpMessage.h"

#include <QMap>
#include <QString>

namespace fakemarket {

// Gathers a request's parameters from its query string and form body: the gateway's, in UTF-8, and the web
// pages', in the charset their forms are posted in.
class TopParams
{
public:
    // Query parameters first; a name repeated later (or in the body) keeps its first value, as the
    // servlet containers behind the real gateway do. A null charset is UTF-8.
    static QMap<QString, QString> fromRequest(const HttpRequest& request, const char* charset = nullptr);
    // application/x-www-form-urlencoded: '+' is a space, then %XX decoding, then the charset's text.
    static void decodeForm(const QByteArray& encoded, QMap<QString, QString>& into, const char* charset = nullptr);
};

} // namespace fakemarket
