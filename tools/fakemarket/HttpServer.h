#pragma once

#include "HttpMessage.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <functional>

namespace fakemarket {

// A minimal HTTP/1.1 server on the loopback interface: one request per connection, routed by exact path.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(QObject* parent = nullptr);

    void route(const QString& path, Handler handler);
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();
    HttpResponse dispatch(const HttpRequest& request) const;

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
};

} // namespace fakemarket
