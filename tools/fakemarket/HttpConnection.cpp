#include "HttpConnection.h"

#include <QTcpSocket>
#include <QTimer>

namespace fakemarket {

HttpConnection::HttpConnection(QTcpSocket* socket, Dispatcher dispatcher, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_dispatcher(std::move(dispatcher))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may already be waiting when the server hands the socket over.
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

void HttpConnection::onReadyRead()
{
    if (m_dispatched)
        return;
    const auto state = m_parser.feed(m_socket->readAll());
    if (state == HttpRequestParser::State::Bad) {
        m_dispatched = true;
        respond(HttpResponse::plain(m_parser.badStatus(), m_parser.badReason()));
        return;
    }
    if (state == HttpRequestParser::State::NeedMore) {
        // curl and some other clients wait for this before sending a larger body.
        if (m_parser.headersDone() && !m_continueSent
            && m_parser.request().header("expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
            m_continueSent = true;
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return;
    }
    m_dispatched = true;
    respond(m_dispatcher(m_parser.request()));
}

void HttpConnection::respond(const HttpResponse& response)
{
    switch (response.action) {
    case HttpResponse::Action::Answer:
        m_socket->write(response.serialized());
        close();
        break;
    case HttpResponse::Action::Drop:
        close();
        break;
    case HttpResponse::Action::Stall:
        QTimer::singleShot(response.stallMs, this, &HttpConnection::close);
        break;
    case HttpResponse::Action::Delay:
        QTimer::singleShot(response.stallMs, this, [this, bytes = response.serialized()] {
            if (m_socket->state() == QAbstractSocket::ConnectedState)
                m_socket->write(bytes);
            close();
        });
        break;
    }
}

void HttpConnection::close()
{
    // disconnectFromHost() lets written bytes drain first; disconnected() then deletes this object.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        m_socket->disconnectFromHost();
}

} // namespace fakemarket
