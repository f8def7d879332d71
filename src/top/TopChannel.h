#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class Timing;

// One asynchronous HTTP client for one kind of request. It posts form data and reports either the whole
// answer body or one failure (connection error, time-out, HTTP error status). After a failure the job
// replaces the client by a fresh one; the channel's signals, and so its handlers, stay as they were.
class TopChannel : public QObject
{
    Q_OBJECT

public:
    // timeoutMs 0 leaves the client's own defaults.
    TopChannel(const Timing& timing, int timeoutMs, QObject* parent = nullptr);
    ~TopChannel() override;

    static QString userAgent();

    void post(const QString& url, const QString& referer, const QByteArray& body);
    // A fresh HTTP client; an answer still on its way to the old one is dropped.
    void replace();

signals:
    void answered(const QByteArray& body);
    void failed(const QString& error);

private:
    void onFinished(QNetworkReply* reply);

    const Timing& m_timing;
    int m_timeoutMs;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
};
