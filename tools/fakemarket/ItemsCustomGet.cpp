#include "ItemsCustomGet.h"

#include "ItemXml.h"
#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

ItemsCustomGet::ItemsCustomGet(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray ItemsCustomGet::answer(const LoggedRequest& request) const
{
    const QString outerId = request.params.value(u"outer_id"_s);
    if (outerId.isEmpty())
        return XmlAnswer::missingParameter(u"outer_id"_s);

    // The gateway lets no request without a known session reach this method.
    const Session* session = m_catalogue.findSession(request.params.value(u"session"_s));
    const Shop* shop = session ? m_catalogue.findShop(session->nick) : nullptr;
    QList<const Item*> found;
    if (shop) {
        // Merchant codes match as the seller typed them: no trimming, no case folding, no prefixes, so a
        // client that normalises codes itself finds what the real gateway would give it.
        for (const Item& item : shop->items) {
            if (item.outerId == outerId)
                found.append(&item);
        }
    }
    XmlAnswer answer(u"items_custom_get_response"_s);
    ItemXml::writeList(answer, found, FieldSelection::fromParameter(request.params.value(u"fields"_s)));
    return answer.finish();
}

} // namespace fakemarket
