#include "top/TopChannel.h"

#include "app/Timing.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace Qt::StringLiterals;

TopChannel::TopChannel(const Timing& timing, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_timing(timing)
    , m_timeoutMs(timeoutMs)
{
    replace();
}

TopChannel::~TopChannel() = default;

QString TopChannel::userAgent()
{
    return u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; "
           u".NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; Tablet PC 2.0)"_s;
}

void TopChannel::replace()
{
    if (m_manager) {
        // The old client's answers, aborted or late, must not reach the handlers any more.
        m_manager->disconnect(this);
        if (QNetworkReply* old = m_reply.data()) {
            m_reply = nullptr;
            old->abort();
        }
        m_manager->deleteLater();
    }
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &TopChannel::onFinished);
}

void TopChannel::post(const QString& url, const QString& referer, const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Referer", referer.toUtf8());
    if (m_timeoutMs > 0)
        request.setTransferTimeout(m_timing.scaled(m_timeoutMs));
    m_reply = m_manager->post(request, body);
}

void TopChannel::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        emit failed(u"HTTP "_s + QString::number(status));
        return;
    }
    emit answered(reply->readAll());
}
