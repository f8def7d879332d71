#pragma once

#include "HttpMessage.h"
#include "HttpRequestParser.h"

#include <QObject>

#include <functional>

class QTcpSocket;

namespace fakemarket {

// One accepted socket: reads a single request, hands it to the dispatcher, then answers, drops or stalls
// as the response says, and always ends with the connection closed. Deletes itself when the socket closes.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Dispatcher = std::function<HttpResponse(const HttpRequest&)>;

    HttpConnection(QTcpSocket* socket, Dispatcher dispatcher, QObject* parent);

private:
    void onReadyRead();
    void respond(const HttpResponse& response);
    void close();

    QTcpSocket* m_socket;
    Dispatcher m_dispatcher;
    HttpRequestParser m_parser;
    bool m_continueSent = false;
    bool m_dispatched = false;
};

} // namespace fakemarket
