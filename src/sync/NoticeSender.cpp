#include "sync/NoticeSender.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/ProgramInfo.h"
#include "common/Timing.h"
#include "common/WebAddress.h"
#include "store/TADOMain.h"
#include "sync/NoticeFormat.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// In the user's words, and never Qt's own error text, which quotes the whole address with the robot's token.
QString networkReason(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return u"服务器拒绝连接"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"服务器断开了连接"_s;
    case QNetworkReply::HostNotFoundError:
        return u"找不到服务器"_s;
    case QNetworkReply::TimeoutError:
        return u"连接超时"_s;
    case QNetworkReply::SslHandshakeFailedError:
        return u"安全连接(SSL)失败"_s;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return u"网络不可用"_s;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return u"代理服务器错误"_s;
    default:
        break;
    }
    return u"网络错误(代码 %1)"_s.arg(static_cast<int>(error));
}

} // namespace

NoticeSender::NoticeSender(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_manager(new QNetworkAccessManager(this))
    , m_limit(ctx.timing().makeTimer(this, AttemptLimitMs, true))
    , m_pause(ctx.timing().makeTimer(this, PauseStepMs, true))
{
    connect(m_limit, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
    connect(m_pause, &QTimer::timeout, this, &NoticeSender::attempt);
}

NoticeSender::~NoticeSender()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString NoticeSender::testTitle()
{
    return ProgramInfo::ProductName() + u" 同步通知"_s;
}

QString NoticeSender::testText()
{
    return u"这是一条测试通知."_s;
}

QString NoticeSender::failedReason(const QString& why)
{
    return u"通知发送失败: "_s + why;
}

QString NoticeSender::timeoutReason()
{
    return u"10秒内没有回答"_s;
}

QString NoticeSender::notConfiguredReason()
{
    return u"没有设置通知方式"_s;
}

bool NoticeSender::isConfigured() const
{
    return NoticeSettings::kind(m_ctx.store().params()) != NoticeKind::None;
}

void NoticeSender::send(const QString& title, const QString& text, Done done)
{
    m_queue.append({false, NoticeTarget(), title, text, std::move(done)});
    if (!m_sending)
        startNext();
}

void NoticeSender::sendTest(const NoticeTarget& typed, Done done)
{
    m_queue.append({true, typed.trimmed(), testTitle(), testText(), std::move(done)});
    if (!m_sending)
        startNext();
}

void NoticeSender::startNext()
{
    if (m_queue.isEmpty())
        return;
    m_sending = true;
    m_attempts = 0;
    m_target = NoticeTarget();
    const Notice& notice = m_queue.first();
    m_title = notice.title;
    if (notice.test) {
        // Answered from the event loop as a saved receiver is, so that done never runs within the call.
        QMetaObject::invokeMethod(
            this,
            [this, target = notice.target] {
                targetRead({target, QString()});
            },
            Qt::QueuedConnection);
        return;
    }
    NoticeSettings::readTarget(m_ctx, this, [this](const NoticeSettings::Read& read) { targetRead(read); });
}

void NoticeSender::targetRead(const NoticeSettings::Read& read)
{
    m_target = read.target;
    if (!read.ok()) {
        finish(false, read.error);
        return;
    }
    if (m_target.kind == NoticeKind::None) {
        finish(false, notConfiguredReason());
        return;
    }
    const QString problem = m_target.problem();
    if (!problem.isEmpty()) {
        finish(false, problem);
        return;
    }
    attempt();
}

void NoticeSender::attempt()
{
    const Notice& notice = m_queue.first();
    // Signed afresh for every attempt: the robots refuse a signature that is too old.
    const NoticeFormat::Request request
        = NoticeFormat::request(m_target, notice.title, notice.text, m_ctx.clock().now());
    QNetworkRequest post(request.url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json; charset=utf-8"_s);
    post.setHeader(QNetworkRequest::UserAgentHeader,
                   QString(ProgramInfo::ProductName() + u'/' + ProgramInfo::VersionText()));
    ++m_attempts;
    m_timedOut = false;
    QNetworkReply* reply = m_manager->post(post, request.body);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply); });
    m_limit->start();
}

void NoticeSender::answered(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    m_limit->stop();
    const QString problem = replyProblem(reply);
    if (problem.isEmpty())
        finish(true, QString());
    else
        attemptFailed(problem);
}

QString NoticeSender::replyProblem(QNetworkReply* reply) const
{
    if (m_timedOut)
        return timeoutReason();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        return u"服务器回答 HTTP "_s + QString::number(status);
    if (reply->error() != QNetworkReply::NoError)
        return networkReason(reply->error());
    return NoticeFormat::answerProblem(m_target.kind, reply->readAll());
}

void NoticeSender::attemptFailed(const QString& reason)
{
    const int attempts = m_queue.first().test ? 1 : Attempts;
    if (m_attempts >= attempts) {
        finish(false, reason);
        return;
    }
    log(u"第%1次发送失败: "_s.arg(m_attempts) + reason);
    m_pause->setInterval(m_ctx.timing().scaled(PauseStepMs * m_attempts));
    m_pause->start();
}

void NoticeSender::finish(bool ok, const QString& reason)
{
    const Notice notice = m_queue.takeFirst();
    m_sending = false;
    const Outcome outcome{ok, ok ? QString() : failedReason(reason), m_attempts};
    if (ok)
        log(m_attempts > 1 ? u"第%1次发送成功"_s.arg(m_attempts) : u"已发送"_s);
    else if (m_target.kind != NoticeKind::None || notice.test)
        log(outcome.reason + (m_attempts > 0 ? u" (共发送%1次)"_s.arg(m_attempts) : QString()));
    // done may send the next notice itself, or delete this sender.
    const QPointer<NoticeSender> alive(this);
    if (notice.done)
        notice.done(outcome);
    if (alive && !m_sending)
        startNext();
}

void NoticeSender::log(const QString& what) const
{
    const QUrl url = WebAddress::webPageUrl(m_target.address);
    const QString where = url.isValid() ? NoticeFormat::maskedAddress(url) : u"(地址无效)"_s;
    m_ctx.debugLog().append(u"同步通知 \""_s + m_title + u"\" 发往 "_s + where + u": "_s + what);
}
