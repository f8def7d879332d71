#include "top/AnswerText.h"

#include "common/Gbk.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace AnswerText {

namespace {
// The text in a charset Qt converts by name: UTF-8 and the other Unicode forms, Latin-1, and with ICU many
// more. Nothing when Qt knows no such name (*unknown then set) or a byte sequence is no character of it.
std::optional<QString> decodeByName(const QByteArray& body, const QString& charset, bool* unknown)
{
    QStringDecoder decoder(charset.toLatin1().constData());
    *unknown = !decoder.isValid();
    if (*unknown)
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
    // GBK and GB18030 through the seam: Qt's Windows builds have no converter by those names.
    bool unknown = false;
    std::optional<QString> text;
    if (Gbk::isGbkName(charset))
        text = Gbk::decodeGbk(body);
    else if (Gbk::isGb18030Name(charset))
        text = Gbk::decodeGb18030(body);
    else
        text = decodeByName(body, charset, &unknown);
    if (!text && error)
        *error = unknown ? QString(u"未知的字符编码 "_s + charset)
                         : QString(u"应答含有不属于 "_s + charset + u" 编码的字节"_s);
    return text;
}

} // namespace AnswerText
