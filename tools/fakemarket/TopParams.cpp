#include "TopParams.h"

namespace fakemarket {

QMap<QString, QString> TopParams::fromRequest(const HttpRequest& request)
{
    QMap<QString, QString> params;
    decodeForm(request.query, params);
    const QByteArray contentType = request.header("content-type").toLower();
    if (contentType.isEmpty() || contentType.startsWith("application/x-www-form-urlencoded"))
        decodeForm(request.body, params);
    return params;
}

void TopParams::decodeForm(const QByteArray& encoded, QMap<QString, QString>& into)
{
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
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
