#include "top/AnswerText.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace AnswerText {

namespace {
bool isGbkName(const QString& charset)
{
    static const QStringList names = {u"gbk"_s, u"gb2312"_s, u"cp936"_s, u"windows-936"_s, u"x-gbk"_s};
    return names.contains(charset, Qt::CaseInsensitive);
}

// The platform's GBK converter maps bytes that GBK does not define to private-use characters without
// reporting an error, so the byte structure is checked first: ASCII, the euro sign 0x80, or a lead byte
// 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE.
bool isGbkByteSequence(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b <= 0x80)
            continue;
        if (b == 0xFF || i + 1 == bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes.at(++i));
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}
} // namespace

QString declaredCharset(const QByteArray& body, const QString& contentType)
{
    static const QRegularExpression headerCharset(u"charset\\s*=\\s*\"?([^\";\\s]+)"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch header = headerCharset.match(contentType);
    if (header.hasMatch())
        return header.captured(1);
    // The declaration is ASCII in every charset an answer may use; it ends at the first "?>".
    const qsizetype end = body.indexOf("?>");
    if (!body.startsWith("<?xml") || end < 0)
        return QString();
    static const QRegularExpression declared(u"encoding\\s*=\\s*[\"']([^\"']+)[\"']"_s);
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(body.left(end)));
    return match.hasMatch() ? match.captured(1) : QString();
}

std::optional<QString> decode(const QByteArray& body, const QString& contentType, QString* error)
{
    QString charset = declaredCharset(body, contentType);
    if (charset.isEmpty())
        charset = u"UTF-8"_s;
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) {
        if (error)
            *error = u"未知的字符编码 "_s + charset;
        return std::nullopt;
    }
    QString text = decoder.decode(body);
    if (decoder.hasError() || (isGbkName(charset) && !isGbkByteSequence(body))) {
        if (error)
            *error = u"应答含有不属于 "_s + charset + u" 编码的字节"_s;
        return std::nullopt;
    }
    return text;
}

} // namespace AnswerText
