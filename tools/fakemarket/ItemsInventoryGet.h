#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.items.inventory.get: the session's shop's warehouse items (approve_status "instock"), optionally one
// banner of them and those whose title holds q, a page at a time, in catalogue order.
class ItemsInventoryGet
{
public:
    explicit ItemsInventoryGet(const Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
