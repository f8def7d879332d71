#include "TopGateway.h"

#include "TopParams.h"
#include "TopSign.h"
#include "XmlAnswer.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <utility>

using namespace Qt::StringLiterals;

namespace fakemarket {

TopGateway::TopGateway(Catalogue& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
{
}

void TopGateway::registerMethod(const QString& topMethod, MethodHandler handler, SessionRule rule)
{
    m_methods.insert(topMethod, {std::move(handler), rule});
}

void TopGateway::clearLog()
{
    m_log.clear();
    m_callCounts.clear();
}

HttpResponse TopGateway::handle(const HttpRequest& request)
{
    const LoggedRequest logged = record(request);
    m_log.append(logged);
    const int callNumber = ++m_callCounts[logged.method];
    emit requestReceived(logged);

    if (const auto fault = m_faults.take(logged.method, callNumber))
        return faultResponse(*fault);
    if (const auto refused = refusal(logged))
        return HttpResponse::xml(*refused);
    return HttpResponse::xml(m_methods.value(logged.method).handler(logged));
}

LoggedRequest TopGateway::record(const HttpRequest& request) const
{
    LoggedRequest logged;
    logged.path = request.path;
    logged.httpMethod = QString::fromLatin1(request.method);
    logged.params = TopParams::fromRequest(request);
    logged.method = logged.params.value(u"method"_s);
    logged.body = request.body;
    const App* app = m_catalogue.findApp(logged.params.value(u"app_key"_s));
    logged.signValid = app && logged.params.value(u"sign"_s) == TopSign::compute(logged.params, app->secret);
    return logged;
}

std::optional<QByteArray> TopGateway::refusal(const LoggedRequest& request) const
{
    const QMap<QString, QString>& params = request.params;
    if (!m_catalogue.findApp(params.value(u"app_key"_s)))
        return XmlAnswer::error(u"29"_s, u"Invalid app Key"_s);
    if (!isTimestamp(params.value(u"timestamp"_s)))
        return XmlAnswer::error(u"31"_s, u"Invalid timestamp"_s);

    const std::pair<QString, QString> fixedArguments[] = {
        {u"v"_s, u"2.0"_s},
        {u"format"_s, u"xml"_s},
        {u"sign_method"_s, u"md5"_s},
    };
    for (const auto& [name, expected] : fixedArguments) {
        if (params.value(name) != expected)
            return XmlAnswer::error(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:"_s + name,
                                    u"Invalid parameter "_s + name + u": expected "_s + expected);
    }

    if (!request.signValid)
        return XmlAnswer::error(u"25"_s, u"Invalid signature"_s);
    const auto method = m_methods.constFind(request.method);
    if (method == m_methods.cend())
        return XmlAnswer::error(u"22"_s, u"Invalid method"_s);
    if (method->sessionRule == SessionRule::Required && !m_catalogue.findSession(params.value(u"session"_s)))
        return XmlAnswer::error(u"27"_s, u"Invalid session"_s);
    return std::nullopt;
}

HttpResponse TopGateway::faultResponse(const Fault& fault) const
{
    switch (fault.kind) {
    case Fault::ErrorResponse:
        return HttpResponse::xml(XmlAnswer::error(fault.code, fault.msg, fault.subCode, fault.subMsg));
    case Fault::Drop:
        return HttpResponse::drop();
    case Fault::Stall:
        return HttpResponse::stall(m_stallMs);
    case Fault::Http500:
        break;
    }
    return HttpResponse::plain(500, u"Internal Server Error"_s);
}

bool TopGateway::isTimestamp(const QString& text)
{
    static const QRegularExpression shape(u"^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"_s);
    const QRegularExpressionMatch match = shape.match(text);
    return match.hasMatch() && QDate::fromString(match.captured(1), u"yyyy-MM-dd"_s).isValid()
        && QTime::fromString(match.captured(2), u"HH:mm:ss"_s).isValid();
}

} // namespace fakemarket
