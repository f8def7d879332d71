#include "ItemsOnsaleGet.h"

#include "ItemXml.h"
#include "XmlAnswer.h"

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

// A page parameter: its default when left out or empty, else a whole number from 1 to max.
std::optional<int> pageParameter(const LoggedRequest& request, const QString& name, int defaultValue, int max)
{
    const QString text = request.params.value(name);
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > max)
        return std::nullopt;
    return value;
}

} // namespace

ItemsOnsaleGet::ItemsOnsaleGet(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray ItemsOnsaleGet::answer(const LoggedRequest& request) const
{
    return pageAnswer(m_catalogue, request, u"items_onsale_get_response"_s,
                      [](const Item& item) { return item.approveStatus == u"onsale"_s; });
}

QByteArray ItemsOnsaleGet::pageAnswer(const Catalogue& catalogue, const LoggedRequest& request, const QString& rootName,
                                      const std::function<bool(const Item&)>& wanted)
{
    const auto pageNo = pageParameter(request, u"page_no"_s, 1, std::numeric_limits<int>::max());
    if (!pageNo)
        return XmlAnswer::invalidArgument(u"page_no"_s, request.params.value(u"page_no"_s));
    const auto pageSize = pageParameter(request, u"page_size"_s, DefaultPageSize, MaxPageSize);
    if (!pageSize)
        return XmlAnswer::invalidArgument(u"page_size"_s, request.params.value(u"page_size"_s));

    // The gateway lets no request without a known session reach these methods.
    const Session* session = catalogue.findSession(request.params.value(u"session"_s));
    const Shop* shop = session ? catalogue.findShop(session->nick) : nullptr;
    const qint64 first = qint64(*pageNo - 1) * *pageSize;
    qint64 total = 0;
    QList<const Item*> page;
    if (shop) {
        for (const Item& item : shop->items) {
            if (!wanted(item))
                continue;
            if (total >= first && total < first + *pageSize)
                page.append(&item);
            ++total;
        }
    }
    XmlAnswer answer(rootName);
    ItemXml::writeList(answer, page, FieldSelection::fromParameter(request.params.value(u"fields"_s)));
    answer.element(u"total_results"_s, QString::number(total));
    return answer.finish();
}

} // namespace fakemarket
