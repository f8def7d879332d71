#pragma once

#include <QMap>
#include <QString>

namespace fakemarket {

// The gateway's MD5 request signature.
class TopSign
{
public:
    // MD5 over UTF-8 of secret + every parameter but "sign" (sorted by name in byte order, each name
    // followed by its value) + secret, as uppercase hex.
    static QString compute(const QMap<QString, QString>& params, const QString& secret);
};

} // namespace fakemarket
