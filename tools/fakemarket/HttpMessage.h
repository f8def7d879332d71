#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace fakemarket {

struct HttpRequest
{
    QByteArray method; // "GET", "POST"
    QByteArray target; // as sent on the request line
    QString path; // percent-decoded, without the query
    QByteArray query; // raw, without the '?'
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct HttpResponse
{
    // Drop and Stall imitate a gateway that fails without answering, which clients must survive; Delay
    // answers after stallMs.
    enum class Action { Answer, Drop, Stall, Delay };

    Action action = Action::Answer;
    int status = 200;
    QByteArray contentType = "text/xml;charset=UTF-8";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    QByteArray body;
    int stallMs = 0;

    static HttpResponse xml(const QByteArray& body);
    static HttpResponse html(const QByteArray& body); // UTF-8
    static HttpResponse redirect(const QByteArray& location); // 302 Found
    static HttpResponse plain(int status, const QString& text);
    static HttpResponse drop();
    static HttpResponse stall(int ms);

    // Status line, headers and body as written to the socket.
    QByteArray serialized() const;
    static QByteArray reasonPhrase(int status);
};

} // namespace fakemarket
