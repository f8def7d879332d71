#include "HttpServer.h"

#include "HttpConnection.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace fakemarket {

HttpServer::HttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

void HttpServer::route(const QString& path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void HttpServer::routePrefix(const QString& prefix, Handler handler)
{
    m_prefixRoutes.append({prefix, std::move(handler)});
}

bool HttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_server.serverPort();
}

QString HttpServer::errorString() const
{
    return m_server.errorString();
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new HttpConnection(
            socket, [this](const HttpRequest& request) { return dispatch(request); }, this);
}

HttpResponse HttpServer::dispatch(const HttpRequest& request) const
{
    const auto route = m_routes.constFind(request.path);
    if (route != m_routes.cend())
        return route.value()(request);
    const QPair<QString, Handler>* longest = nullptr;
    for (const auto& prefixRoute : m_prefixRoutes) {
        if (request.path.startsWith(prefixRoute.first)
            && (!longest || prefixRoute.first.size() > longest->first.size()))
            longest = &prefixRoute;
    }
    if (longest)
        return longest->second(request);
    return HttpResponse::plain(404, u"no such page: "_s + request.path);
}

} // namespace fakemarket
