#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <functional>

namespace fakemarket {

struct Fault
{
    enum Kind {
        ErrorResponse,
        Drop, // the connection closes after the request is read, without an answer
        Stall, // the connection stays open unanswered for the stall time, then closes
        Http500,
        Late, // the real answer, after delayMs (a client that gave up meanwhile never reads it)
        Raw, // body with contentType as they stand (a truncated, HTML or wrongly encoded answer)
        ApplyThenDrop, // the request is handled (and its change kept), then the connection closes unanswered
    };
    Kind kind = ErrorResponse;
    QString code, msg, subCode, subMsg; // for ErrorResponse
    int delayMs = 0; // for Late
    QByteArray body; // for Raw
    QByteArray contentType = "text/xml;charset=UTF-8"; // for Raw

    // A fault of a kind; delayMs for Late.
    static Fault of(Kind kind, int delayMs = 0)
    {
        Fault fault;
        fault.kind = kind;
        fault.delayMs = delayMs;
        return fault;
    }
    // The gateway's call limit, worded as the gateway words it: code 7 and a ban of seconds.
    static Fault ban(int seconds)
    {
        Fault fault;
        fault.code = QStringLiteral("7");
        fault.msg = QStringLiteral("App Call Limited");
        fault.subCode = QStringLiteral("accesscontrol.limited-by-app-access-count");
        fault.subMsg = QStringLiteral("This ban will last for %1 more seconds").arg(seconds);
        return fault;
    }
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

// Whether the gateway refuses the method without a session before the handler runs. A session that is sent
// must be known either way.
enum class SessionRule { Required, NotRequired };

} // namespace fakemarket

Q_DECLARE_METATYPE(fakemarket::LoggedRequest)
