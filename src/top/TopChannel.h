#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class Timing;

// One asynchronous HTTP client for one kind of request. It posts form data and reports, for each request
// by the ticket post() returned, either the whole answer body or one failure (connection error, time-out,
// HTTP error status). After a failure the job replaces the client by a fresh one; the channel's signals,
// and so its handlers, stay as they were, and nothing of the old client reaches them any more.
class TopChannel : public QObject
{
    Q_OBJECT

public:
    // A shop-changing channel sends each request once on the wire, whatever happens: Qt's client would
    // otherwise send a request again by itself when the connection closes before an answer, and a second
    // "add 5 to the stock" adds 10. Such a request fails instead.
    enum class Resend { ByClient, Never };

    // timeoutMs 0 leaves the client's own defaults.
    TopChannel(const Timing& timing, int timeoutMs, Resend resend = Resend::ByClient, QObject* parent = nullptr);
    ~TopChannel() override;

    static QString userAgent();

    // Posts the body; returns the ticket its answer or failure will carry.
    quint64 post(const QString& url, const QString& referer, const QByteArray& body);
    // A fresh HTTP client; requests still on their way to the old one are aborted and never reported.
    void replace();
    // Stops the request of this ticket, if it is still on its way; it is never reported.
    void abort(quint64 ticket);
    // An answer body longer than this (0: no limit) is not read to its end: the request is stopped and
    // reported by tooLarge.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

signals:
    void answered(quint64 ticket, const QByteArray& body, const QString& contentType);
    void failed(quint64 ticket, const QString& error);
    void tooLarge(quint64 ticket);

private:
    void onFinished(QNetworkReply* reply);

    const Timing& m_timing;
    int m_timeoutMs;
    Resend m_resend;
    QNetworkAccessManager* m_manager = nullptr;
    quint64 m_lastTicket = 0;
    qint64 m_maxBodyBytes = 0;
};
