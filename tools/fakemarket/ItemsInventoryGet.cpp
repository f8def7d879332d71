#include "ItemsInventoryGet.h"

#include "ItemsOnsaleGet.h"
#include "XmlAnswer.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {
// The warehouse items a banner names; nothing for an unknown banner.
std::optional<std::function<bool(const Item&)>> bannerFilter(const QString& banner)
{
    if (banner.isEmpty())
        return [](const Item&) { return true; };
    if (banner == u"never_on_shelf"_s)
        return [](const Item& item) { return item.listTime.isEmpty(); };
    if (banner == u"off_shelf"_s)
        return [](const Item& item) { return !item.listTime.isEmpty(); };
    if (banner == u"sold_out"_s)
        return [](const Item& item) { return item.num == 0; };
    return std::nullopt;
}
} // namespace

ItemsInventoryGet::ItemsInventoryGet(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray ItemsInventoryGet::answer(const LoggedRequest& request) const
{
    const QString bannerText = request.params.value(u"banner"_s);
    const auto banner = bannerFilter(bannerText);
    if (!banner)
        return XmlAnswer::invalidArgument(u"banner"_s, bannerText);
    const QString q = request.params.value(u"q"_s).trimmed();
    return ItemsOnsaleGet::pageAnswer(m_catalogue, request, u"items_inventory_get_response"_s, [&](const Item& item) {
        return item.approveStatus == u"instock"_s && (*banner)(item) && item.title.contains(q, Qt::CaseInsensitive);
    });
}

} // namespace fakemarket
