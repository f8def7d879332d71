#include "ItemUpdate.h"

#include "OwnItem.h"
#include "TopGateway.h"
#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

ItemUpdate::ItemUpdate(Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray ItemUpdate::answer(const LoggedRequest& request)
{
    if (const auto missing = OwnItem::missingParameter(request, {u"num_iid"_s}))
        return *missing;
    const bool listTimeSent = request.params.contains(u"list_time"_s);
    const QString listTime = request.params.value(u"list_time"_s);
    if (listTimeSent && !TopGateway::isTimestamp(listTime))
        return XmlAnswer::invalidArgument(u"list_time"_s, listTime);
    Item* item = OwnItem::find(m_catalogue, request);
    if (!item)
        return OwnItem::itemNotFound();

    if (listTimeSent)
        item->listTime = listTime;
    item->modified = XmlAnswer::changeTime();
    XmlAnswer answer(u"item_update_response"_s);
    answer.open(u"item"_s);
    answer.element(u"num_iid"_s, QString::number(item->numIid));
    answer.element(u"modified"_s, XmlAnswer::now());
    return answer.finish();
}

} // namespace fakemarket
