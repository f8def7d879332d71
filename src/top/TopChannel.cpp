#include "top/TopChannel.h"

#include "common/Timing.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const char* const TicketProperty = "vornikTicket";
// Set on a reply this channel stopped: the abandoned one is never reported, the too large one once.
const char* const AbandonedProperty = "vornikAbandoned";
const char* const TooLargeProperty = "vornikTooLarge";

// A request body that can be read once and never rewound. With buffering switched off, Qt's client then
// cannot send the request a second time and reports ContentReSendError instead.
class OnceBody : public QIODevice
{
public:
    OnceBody(QByteArray body, QObject* parent)
        : QIODevice(parent)
        , m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_body.size() && QIODevice::bytesAvailable() == 0; }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_body.size() - m_read);
        std::copy_n(m_body.constData() + m_read, n, data);
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};
} // namespace

TopChannel::TopChannel(const Timing& timing, int timeoutMs, Resend resend, QObject* parent)
    : QObject(parent)
    , m_timing(timing)
    , m_timeoutMs(timeoutMs)
    , m_resend(resend)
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
        for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
            reply->abort();
        m_manager->deleteLater();
    }
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &TopChannel::onFinished);
}

quint64 TopChannel::post(const QString& url, const QString& referer, const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "*/*");
    if (!referer.isEmpty())
        request.setRawHeader("Referer", referer.toUtf8());
    if (m_timeoutMs > 0)
        request.setTransferTimeout(m_timing.scaled(m_timeoutMs));
    QNetworkReply* reply = nullptr;
    if (m_resend == Resend::Never) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* once = new OnceBody(body, nullptr);
        reply = m_manager->post(request, once);
        once->setParent(reply);
    } else {
        reply = m_manager->post(request, body);
    }
    reply->setProperty(TicketProperty, ++m_lastTicket);
    if (m_maxBodyBytes > 0) {
        const qint64 limit = m_maxBodyBytes;
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
            if (received <= limit && total <= limit)
                return;
            reply->setProperty(TooLargeProperty, true);
            reply->abort();
        });
    }
    return m_lastTicket;
}

void TopChannel::abort(quint64 ticket)
{
    for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>()) {
        if (reply->property(TicketProperty).toULongLong() != ticket)
            continue;
        reply->setProperty(AbandonedProperty, true);
        reply->abort();
    }
}

void TopChannel::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const quint64 ticket = reply->property(TicketProperty).toULongLong();
    if (reply->property(AbandonedProperty).toBool())
        return;
    if (reply->property(TooLargeProperty).toBool()) {
        emit tooLarge(ticket);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(ticket, reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        emit failed(ticket, u"HTTP "_s + QString::number(status));
        return;
    }
    emit answered(ticket, reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
}
