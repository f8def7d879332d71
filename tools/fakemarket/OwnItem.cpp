#include "OwnItem.h"

#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

std::optional<QByteArray> OwnItem::missingParameter(const LoggedRequest& request, const QStringList& names)
{
    for (const QString& name : names) {
        if (request.params.value(name).isEmpty())
            return XmlAnswer::missingParameter(name);
    }
    return std::nullopt;
}

Item* OwnItem::find(Catalogue& catalogue, const LoggedRequest& request)
{
    const Session* session = catalogue.findSession(request.params.value(u"session"_s));
    Item* item = catalogue.findItem(request.params.value(u"num_iid"_s).toLongLong());
    return session && item && item->nick == session->nick ? item : nullptr;
}

std::optional<int> OwnItem::integer(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QByteArray OwnItem::itemNotFound()
{
    return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.item-not-exist:invalid-numIid"_s,
                            u"商品id对应的商品不存在"_s);
}

QByteArray OwnItem::refusedValue(const QString& subMsg)
{
    return XmlAnswer::error(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s, subMsg);
}

QByteArray OwnItem::stockBelowZero(const QString& parameter)
{
    return refusedValue(u"Invalid parameter "_s + parameter + u": the stock cannot go below zero"_s);
}

} // namespace fakemarket
