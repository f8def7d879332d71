#include "top/TopRequest.h"

#include "common/TTBAPP.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace TopSigner {

TopEntries sorted(TopEntries entries)
{
    // Names are lowercase ASCII: comparing UTF-16 code units is byte order, and a name that begins a
    // longer one sorts first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TopEntry& a, const TopEntry& b) { return a.name < b.name; });
    return entries;
}

QString SignRequest(const TopEntries& sortedEntries, const QString& appSecret)
{
    QString text = appSecret;
    for (const TopEntry& entry : sortedEntries) {
        text += entry.name;
        text += entry.value;
    }
    text += appSecret;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString timestampText(const QDateTime& when)
{
    return when.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

TopRequest build(const TTBAPP& app, const QDateTime& now, const TopCall& call)
{
    TopEntries entries = {
        {u"app_key"_s, app.AppKey}, {u"method"_s, call.method}, {u"timestamp"_s, timestampText(now)},
        {u"format"_s, u"xml"_s},    {u"v"_s, u"2.0"_s},         {u"sign_method"_s, u"md5"_s},
    };
    if (call.session == SessionUse::Always || (call.session == SessionUse::WhenNotEmpty && !app.SessionKey.isEmpty()))
        entries.append({u"session"_s, app.SessionKey});
    entries += call.entries;

    TopRequest request;
    request.entries = sorted(entries);
    request.sign = SignRequest(request.entries, app.AppSecret);

    QStringList plain;
    QByteArrayList encoded;
    for (const TopEntry& entry : request.entries) {
        plain << entry.name + u'=' + entry.value;
        encoded << entry.name.toUtf8() + '=' + QUrl::toPercentEncoding(entry.value);
    }
    plain << u"sign="_s + request.sign;
    encoded << "sign=" + request.sign.toLatin1();
    request.bodyText = plain.join(u'&');
    request.body = encoded.join('&');
    return request;
}

} // namespace TopSigner

QString TopCall::journalText() const
{
    QStringList parts;
    for (const TopEntry& e : entries) {
        if (e.name != u"fields"_s)
            parts << e.name + u'=' + e.value;
    }
    return method + u'?' + parts.join(u'&');
}
