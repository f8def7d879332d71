#include "app/TipsFetch.h"

#include "app/TipsFile.h"
#include "common/Timing.h"
#include "top/AnswerText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

TipsFetch::TipsFetch(const Timing& timing, QString pageUrl, QString tipsFile, QObject* parent)
    : QObject(parent)
    , m_timing(timing)
    , m_pageUrl(std::move(pageUrl))
    , m_tipsFile(std::move(tipsFile))
{
}

void TipsFetch::start()
{
    m_timing.singleShot(StartDelayMs, this, [this] { fetch(); });
}

void TipsFetch::fetch()
{
    const QUrl url(m_pageUrl);
    if (!url.isValid() || url.isRelative()) {
        emit finished(false);
        return;
    }
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A time-out between two reads, not for the whole page.
    request.setTransferTimeout(m_timing.scaled(ReadTimeoutMs));
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void TipsFetch::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    // Error statuses (404, 500) arrive as errors too: their pages are not tips.
    if (reply->error() != QNetworkReply::NoError) {
        emit finished(false);
        return;
    }
    const std::optional<QString> text
        = AnswerText::decode(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString(), nullptr);
    emit finished(text && TipsFile::write(m_tipsFile, *text));
}
