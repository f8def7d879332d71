#include "sync/NoticeFormat.h"

#include "common/ProgramInfo.h"
#include "common/WebAddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

using namespace Qt::StringLiterals;

namespace NoticeFormat {

namespace {

QString plainLines(const QString& text)
{
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s);
    lines.replace(u'\r', u'\n');
    return lines;
}

// The longest start of text whose UTF-8 form, with the mark of the cut, fits in limit bytes; a text that fits
// stays whole.
QString cutToBytes(const QString& text, qsizetype limit)
{
    if (limit <= 0 || text.toUtf8().size() <= limit)
        return text;
    const QString mark = u"…"_s;
    const qsizetype budget = limit - mark.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is one character of four bytes: never split.
        const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(end, width).toUtf8().size();
        if (bytes + size > budget)
            break;
        bytes += size;
        end += width;
    }
    return text.left(end) + mark;
}

QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject textMessage(const QString& typeKey, const QString& contentKey, const QString& textKey, const QString& text)
{
    return QJsonObject{{typeKey, u"text"_s}, {contentKey, QJsonObject{{textKey, text}}}};
}

QUrl signedDingTalkUrl(const QUrl& url, qint64 timestampMs, const QString& secret)
{
    // Appended to the address as it was given, so that its own query (the access token) stays as it is.
    QByteArray address = url.toEncoded();
    address += url.hasQuery() ? '&' : '?';
    address += "timestamp=" + QByteArray::number(timestampMs)
        + "&sign=" + QUrl::toPercentEncoding(QString::fromLatin1(dingTalkSignature(timestampMs, secret)));
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

} // namespace

QString content(const QString& title, const QString& text)
{
    const QString lines = plainLines(text);
    if (title.isEmpty())
        return lines;
    return lines.isEmpty() ? title : title + u'\n' + lines;
}

QByteArray dingTalkSignature(qint64 timestampMs, const QString& secret)
{
    const QByteArray key = secret.toUtf8();
    return hmacSha256Base64(key, QByteArray::number(timestampMs) + '\n' + key);
}

QByteArray feishuSignature(qint64 timestampSecs, const QString& secret)
{
    return hmacSha256Base64(QByteArray::number(timestampSecs) + '\n' + secret.toUtf8(), QByteArray());
}

QString isoTime(const QDateTime& now)
{
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QChar sign = offset < 0 ? u'-' : u'+';
    return now.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + sign
        + u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

qsizetype contentLimit(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::WeCom:
        return 2048;
    case NoticeKind::DingTalk:
        return 20000;
    case NoticeKind::Feishu:
        // The whole request may have 20 KB; the rest is room for the JSON around the text.
        return 18000;
    case NoticeKind::None:
    case NoticeKind::Json:
        break;
    }
    return 0;
}

Request request(const NoticeTarget& target, const QString& title, const QString& text, const QDateTime& now)
{
    const NoticeTarget checked = target.trimmed();
    if (!checked.problem().isEmpty())
        return {};
    const QUrl url = WebAddress::webPageUrl(checked.address);
    const QString message = cutToBytes(content(title, text), contentLimit(checked.kind));
    switch (checked.kind) {
    case NoticeKind::DingTalk: {
        const QByteArray body = compact(textMessage(u"msgtype"_s, u"text"_s, u"content"_s, message));
        if (checked.secret.isEmpty())
            return {url, body};
        return {signedDingTalkUrl(url, now.toMSecsSinceEpoch(), checked.secret), body};
    }
    case NoticeKind::WeCom:
        return {url, compact(textMessage(u"msgtype"_s, u"text"_s, u"content"_s, message))};
    case NoticeKind::Feishu: {
        QJsonObject body = textMessage(u"msg_type"_s, u"content"_s, u"text"_s, message);
        if (!checked.secret.isEmpty()) {
            const qint64 seconds = now.toSecsSinceEpoch();
            body.insert(u"timestamp"_s, QString::number(seconds));
            body.insert(u"sign"_s, QString::fromLatin1(feishuSignature(seconds, checked.secret)));
        }
        return {url, compact(body)};
    }
    case NoticeKind::Json:
        return {url,
                compact(QJsonObject{{u"title"_s, title},
                                    {u"text"_s, plainLines(text)},
                                    {u"program"_s, ProgramInfo::ProductName()},
                                    {u"time"_s, isoTime(now)}})};
    case NoticeKind::None:
        break;
    }
    return {};
}

QString answerProblem(NoticeKind kind, const QByteArray& body)
{
    if (kind != NoticeKind::DingTalk && kind != NoticeKind::WeCom && kind != NoticeKind::Feishu)
        return QString();
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // The robot's own words, and its number for the error.
    const auto refused = [](const QJsonValue& code, const QJsonValue& message) -> QString {
        const QString words = message.toString().trimmed();
        return u"机器人拒绝了通知("_s + QString::number(code.toInteger()) + u")"_s
            + (words.isEmpty() ? QString() : u": "_s + words.left(200));
    };
    if (kind == NoticeKind::Feishu) {
        // The current answer carries "code", an older one "StatusCode".
        if (answer.contains(u"code"_s))
            return answer.value(u"code"_s).toInteger(-1) == 0
                ? QString()
                : refused(answer.value(u"code"_s), answer.value(u"msg"_s));
        if (answer.contains(u"StatusCode"_s))
            return answer.value(u"StatusCode"_s).toInteger(-1) == 0
                ? QString()
                : refused(answer.value(u"StatusCode"_s), answer.value(u"StatusMessage"_s));
    } else if (answer.contains(u"errcode"_s)) {
        return answer.value(u"errcode"_s).toInteger(-1) == 0
            ? QString()
            : refused(answer.value(u"errcode"_s), answer.value(u"errmsg"_s));
    }
    // A page of a proxy or a portal answers 200 too, without having passed anything on.
    return u"机器人的回答无法识别"_s;
}

QString maskedAddress(const QUrl& url)
{
    QString shown = url.scheme() + u"://"_s + url.host();
    if (url.port() != -1)
        shown += u':' + QString::number(url.port());
    if ((!url.path().isEmpty() && url.path() != u"/"_s) || url.hasQuery() || url.hasFragment())
        shown += u"/***"_s;
    return shown;
}

} // namespace NoticeFormat
