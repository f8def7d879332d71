#include "TopGateway.h"

#include "TopParams.h"
#include "TopSign.h"
#include "XmlAnswer.h"

#include "common/Gbk.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringEncoder>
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

    const std::optional<Fault> fault = m_faults.take(logged.method, callNumber);
    if (fault && !handlesFirst(*fault))
        return faultResponse(*fault);
    QByteArray xml;
    if (const auto refused = refusal(logged))
        xml = *refused;
    else
        xml = m_methods.value(logged.method).handler(logged);
    // The lost answer: the change is made, the client never hears of it.
    if (fault && fault->kind == Fault::ApplyThenDrop)
        return HttpResponse::drop();
    // The platform failed after the change: the client hears an error, and not whether the change was made.
    if (fault && fault->kind == Fault::ApplyThenError)
        return faultResponse(*fault);
    if (fault && fault->kind == Fault::SomeSkus)
        xml = keepSkus(xml, *fault);
    HttpResponse response = answer(xml);
    if (fault && fault->kind == Fault::Late) {
        response.action = HttpResponse::Action::Delay;
        response.stallMs = fault->delayMs;
    }
    return response;
}

HttpResponse TopGateway::answer(const QByteArray& utf8Xml) const
{
    if (m_charset.isEmpty())
        return HttpResponse::xml(utf8Xml);
    // GBK and GB18030 through the program's seam: a Qt without ICU has no converter by those names.
    const QString text = QString::fromUtf8(utf8Xml);
    const QString charset = QString::fromLatin1(m_charset);
    QByteArray body;
    if (Gbk::isGbkName(charset))
        body = Gbk::encode(text);
    else if (Gbk::isGb18030Name(charset))
        body = Gbk::encodeGb18030(text);
    else
        body = QStringEncoder(m_charset.constData()).encode(text);
    body.replace(QByteArray("encoding=\"utf-8\""), QByteArray("encoding=\"" + m_charset + '"'));
    HttpResponse response = HttpResponse::xml(body);
    response.contentType = "text/xml;charset=" + m_charset;
    return response;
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
    // A method that works without a session still refuses an unknown one: the gateway checks every session
    // it is given, so a client holding a stale session finds out on any call.
    const QString session = params.value(u"session"_s);
    if ((method->sessionRule == SessionRule::Required || !session.isEmpty()) && !m_catalogue.findSession(session))
        return XmlAnswer::error(u"27"_s, u"Invalid session"_s);
    return std::nullopt;
}

bool TopGateway::handlesFirst(const Fault& fault)
{
    switch (fault.kind) {
    case Fault::Late:
    case Fault::ApplyThenDrop:
    case Fault::ApplyThenError:
    case Fault::SomeSkus:
        return true;
    case Fault::ErrorResponse:
    case Fault::Drop:
    case Fault::Stall:
    case Fault::Http500:
    case Fault::Raw:
        break;
    }
    return false;
}

QByteArray TopGateway::keepSkus(const QByteArray& utf8Xml, const Fault& fault)
{
    // The <sku> elements of the answer's <skus> list, each whole; anything else (a refusal) stays as it is.
    const QString xml = QString::fromUtf8(utf8Xml);
    const QString listOpen = u"<skus list=\"true\">"_s;
    const QString skuOpen = u"<sku>"_s;
    const QString skuClose = u"</sku>"_s;
    const QString idOpen = u"<sku_id>"_s;
    const qsizetype listStart = xml.indexOf(listOpen);
    const qsizetype listEnd = xml.indexOf(u"</skus>"_s, listStart);
    if (listStart < 0 || listEnd < 0)
        return utf8Xml;
    const qsizetype from = listStart + listOpen.size();
    QString kept;
    int index = 0;
    qsizetype at = xml.indexOf(skuOpen, from);
    while (at >= 0 && at < listEnd) {
        const qsizetype end = xml.indexOf(skuClose, at) + skuClose.size();
        const QString sku = xml.mid(at, end - at);
        const qsizetype idStart = sku.indexOf(idOpen) + idOpen.size();
        const QString skuId = sku.mid(idStart, sku.indexOf(u"</sku_id>"_s) - idStart);
        const bool keep = fault.skuIds.isEmpty() ? index < fault.skuCount : fault.skuIds.contains(skuId);
        if (keep)
            kept += sku;
        ++index;
        at = xml.indexOf(skuOpen, end);
    }
    return (xml.left(from) + kept + xml.mid(listEnd)).toUtf8();
}

HttpResponse TopGateway::faultResponse(const Fault& fault) const
{
    switch (fault.kind) {
    case Fault::ErrorResponse:
    case Fault::ApplyThenError:
        return HttpResponse::xml(XmlAnswer::error(fault.code, fault.msg, fault.subCode, fault.subMsg));
    case Fault::Drop:
        return HttpResponse::drop();
    case Fault::Stall:
        return HttpResponse::stall(m_stallMs);
    case Fault::Raw: {
        HttpResponse response = HttpResponse::xml(fault.body);
        response.contentType = fault.contentType;
        return response;
    }
    case Fault::Http500:
    case Fault::Late:
    case Fault::ApplyThenDrop:
    case Fault::SomeSkus:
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
