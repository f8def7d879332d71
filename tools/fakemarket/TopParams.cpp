#include "TopParams.h"

#include "common/Gbk.h"

#include <QStringDecoder>

namespace fakemarket {

QMap<QString, QString> TopParams::fromRequest(const HttpRequest& request, const char* charset)
{
    QMap<QString, QString> params;
    decodeForm(request.query, params, charset);
    const QByteArray contentType = request.header("content-type").toLower();
    if (contentType.isEmpty() || contentType.startsWith("application/x-www-form-urlencoded"))
        decodeForm(request.body, params, charset);
    return params;
}

void TopParams::decodeForm(const QByteArray& encoded, QMap<QString, QString>& into, const char* charset)
{
    const auto decode = [charset](QByteArray part) {
        part.replace('+', ' ');
        const QByteArray bytes = QByteArray::fromPercentEncoding(part);
        if (!charset)
            return QString::fromUtf8(bytes);
        // GBK through the program's seam: a Qt without ICU has no converter by that name.
        if (Gbk::isGbkName(QString::fromLatin1(charset)))
            return Gbk::decode(bytes);
        QStringDecoder decoder(charset, QStringDecoder::Flag::Stateless);
        return QString(decoder.decode(bytes));
    };
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QString name = decode(equals < 0 ? pair : pair.left(equals));
        if (!into.contains(name))
            into.insert(name, equals < 0 ? QString() : decode(pair.mid(equals + 1)));
    }
}

} // namespace fakemarket
