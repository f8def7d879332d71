#pragma once

#include "HttpMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>

namespace fakemarket {

// A minimal HTTP/1.1 server on the loopback interface: one request per connection, routed by exact path, else
// by the longest path prefix routed.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(QObject* parent = nullptr);

    void route(const QString& path, Handler handler);
    // Every path that starts with prefix and has no exact route of its own.
    void routePrefix(const QString& prefix, Handler handler);
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();
    HttpResponse dispatch(const HttpRequest& request) const;

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    QList<QPair<QString, Handler>> m_prefixRoutes;
};

} // namespace fakemarket
