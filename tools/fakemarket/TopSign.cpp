#include "TopSign.h"

#include <QCryptographicHash>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace fakemarket {

QString TopSign::compute(const QMap<QString, QString>& params, const QString& secret)
{
    // QMap orders by UTF-16 code units, which differs from byte order for characters beyond the BMP, so
    // sort the encoded names instead.
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() != u"sign"_s)
            pairs.emplace_back(it.key().toUtf8(), it.value().toUtf8());
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const QByteArray wrapper = secret.toUtf8();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(wrapper);
    for (const auto& [name, value] : pairs) {
        hash.addData(name);
        hash.addData(value);
    }
    hash.addData(wrapper);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

} // namespace fakemarket
