#include "Listing.h"

#include "OwnItem.h"
#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

Listing::Listing(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray Listing::list(const LoggedRequest& request)
{
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s, u"num"_s}))
        return *missing;
    const QString numText = request.params.value(u"num"_s);
    const std::optional<int> num = OwnItem::integer(numText);
    if (!num)
        return XmlAnswer::invalidArgument(u"num"_s, numText);
    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        return OwnItem::itemNotFound();
    if (*num < 0)
        return OwnItem::stockBelowZero(u"num"_s);

    item->approveStatus = u"onsale"_s;
    item->modified = XmlAnswer::changeTime();
    if (item->skus.isEmpty())
        item->num = *num;
    return answer(u"item_update_listing_response"_s, *item);
}

QByteArray Listing::delist(const LoggedRequest& request)
{
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s}))
        return *missing;
    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        return OwnItem::itemNotFound();
    item->approveStatus = u"instock"_s;
    item->modified = XmlAnswer::changeTime();
    return answer(u"item_update_delisting_response"_s, *item);
}

QByteArray Listing::answer(const QString& rootName, const Item& item)
{
    XmlAnswer answer(rootName);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item.numIid));
    answer.element(u"modified"_s, XmlAnswer::now());
    return answer.finish();
}

} // namespace fakemarket
