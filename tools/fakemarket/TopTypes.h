#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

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
        ApplyThenError, // the request is handled (and its change kept), then an error_response is answered
        SomeSkus, // taobao.skus.quantity.update: every SKU is changed, the answer lists only some in <skus>
    };
    Kind kind = ErrorResponse;
    QString code, msg, subCode, subMsg; // for ErrorResponse and ApplyThenError
    int delayMs = 0; // for Late
    QByteArray body; // for Raw
    QByteArray contentType = "text/xml;charset=UTF-8"; // for Raw
    // For SomeSkus: the SKUs the answer keeps - those named in skuIds or, with none named, the first skuCount.
    int skuCount = 0;
    QStringList skuIds;

    // A fault of a kind; delayMs for Late.
    static Fault of(Kind kind, int delayMs = 0)
    {
        Fault fault;
        fault.kind = kind;
        fault.delayMs = delayMs;
        return fault;
    }
    // An error_response of code and sub code; msg and sub_msg as given.
    static Fault error(const QString& code, const QString& msg, const QString& subCode = QString(),
                       const QString& subMsg = QString())
    {
        Fault fault;
        fault.code = code;
        fault.msg = msg;
        fault.subCode = subCode;
        fault.subMsg = subMsg;
        return fault;
    }
    // A failure on the platform's side after the change was made: the change stays, the client hears an error.
    static Fault appliedThenError(const QString& code, const QString& msg, const QString& subCode = QString(),
                                  const QString& subMsg = QString())
    {
        Fault fault = error(code, msg, subCode, subMsg);
        fault.kind = ApplyThenError;
        return fault;
    }
    // A batch answer that lists the first count SKUs of the call only.
    static Fault someSkus(int count)
    {
        Fault fault;
        fault.kind = SomeSkus;
        fault.skuCount = count;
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

Q_DECLARE_METATYPE(fakemarket::Fault)
Q_DECLARE_METATYPE(fakemarket::LoggedRequest)
