#include "WebhookLog.h"

#include "FakeMarket.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace fakemarket {

WebhookLog::WebhookLog(FakeMarket& market, QObject* parent)
    : QObject(parent)
{
    connect(&market, &FakeMarket::robotNoticeReceived, this, &WebhookLog::write);
}

bool WebhookLog::open(const QString& path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QByteArray WebhookLog::line(const RobotNotice& notice)
{
    QJsonParseError error;
    const QJsonDocument posted = QJsonDocument::fromJson(notice.body, &error);
    const QJsonValue body = error.error == QJsonParseError::NoError && posted.isObject()
        ? QJsonValue(posted.object())
        : QJsonValue(QString::fromUtf8(notice.body));
    const QJsonObject line{{u"time"_s, notice.received.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)},
                           {u"path"_s, notice.path},
                           {u"query"_s, QString::fromUtf8(notice.query)},
                           {u"status"_s, notice.status},
                           {u"body"_s, body}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

void WebhookLog::write(const RobotNotice& notice)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line(notice) + '\n');
    m_file.flush();
}

} // namespace fakemarket
