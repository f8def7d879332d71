#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.item.quantity.update: sets (type 1, the default) or adds to (type 2) the stock of an item of the
// session's own shop, or of one of its SKUs when sku_id is given. No stock goes below zero; after a SKU change
// the item's num is its SKU quantities added up.
class QuantityUpdate
{
public:
    explicit QuantityUpdate(Catalogue& catalogue);

    QByteArray answer(const LoggedRequest& request);

private:
    Catalogue& m_catalogue;
};

} // namespace fakemarket
