#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.items.onsale.get: the session's shop's items on sale, a page at a time, in catalogue order.
class ItemsOnsaleGet
{
public:
    static constexpr int DefaultPageSize = 40;
    static constexpr int MaxPageSize = 200;

    explicit ItemsOnsaleGet(const Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
