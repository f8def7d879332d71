#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <functional>

namespace fakemarket {

struct Fault
{
    enum Kind { ErrorResponse, Drop, Stall, Http500 };
    Kind kind = ErrorResponse;
    QString code, msg, subCode, subMsg; // for ErrorResponse
};

struct LoggedRequest
{
    QString path; // e.g. "/router/rest"
    QString httpMethod; // "POST" / "GET"
    QString method; // the TOP method parameter, e.g. "taobao.items.list.get"
    QMap<QString, QString> params; // all parameters, query + form body, percent-decoded UTF-8
    QByteArray body; // raw body as received
    bool signValid = false;
};

// Returns the XML answer body (HTTP 200). A handler may answer XmlAnswer::error(...) itself.
using MethodHandler = std::function<QByteArray(const LoggedRequest& request)>;

// Whether the gateway refuses the method without a known session before the handler runs.
enum class SessionRule { Required, NotRequired };

} // namespace fakemarket

Q_DECLARE_METATYPE(fakemarket::LoggedRequest)
