#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

#include <functional>

namespace fakemarket {

// taobao.items.onsale.get: the session's shop's items on sale, a page at a time, in catalogue order.
class ItemsOnsaleGet
{
public:
    static constexpr int DefaultPageSize = 40;
    static constexpr int MaxPageSize = 200;

    explicit ItemsOnsaleGet(const Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request) const;

    // What the paged item lists of the session's shop share: page_no and page_size (refused when not a
    // whole number from 1 up, page_size at most MaxPageSize; empty counts as left out), the page of the
    // shop's items that pass the filter, in catalogue order, and total_results, the count of them all.
    static QByteArray pageAnswer(const Catalogue& catalogue, const LoggedRequest& request, const QString& rootName,
                                 const std::function<bool(const Item&)>& wanted);

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
