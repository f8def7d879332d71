#include "HttpMessage.h"

namespace fakemarket {

HttpResponse HttpResponse::xml(const QByteArray& body)
{
    HttpResponse response;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::html(const QByteArray& body)
{
    HttpResponse response;
    response.contentType = "text/html;charset=UTF-8";
    response.body = body;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray& location)
{
    HttpResponse response;
    response.status = 302;
    response.contentType = "text/html;charset=UTF-8";
    response.extraHeaders.append({"Location", location});
    return response;
}

HttpResponse HttpResponse::plain(int status, const QString& text)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain;charset=UTF-8";
    response.body = text.toUtf8();
    return response;
}

HttpResponse HttpResponse::drop()
{
    HttpResponse response;
    response.action = Action::Drop;
    return response;
}

HttpResponse HttpResponse::stall(int ms)
{
    HttpResponse response;
    response.action = Action::Stall;
    response.stallMs = ms;
    return response;
}

QByteArray HttpResponse::serialized() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : extraHeaders)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

} // namespace fakemarket
