#include "top/AnswerText.h"

#include "common/Gbk.h"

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
    if (decoder.hasError() || (isGbkName(charset) && !Gbk::isByteSequence(body))) {
        if (error)
            *error = u"应答含有不属于 "_s + charset + u" 编码的字节"_s;
        return std::nullopt;
    }
    return text;
}

} // namespace AnswerText
