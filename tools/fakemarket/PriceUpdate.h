#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.item.price.update and taobao.item.sku.price.update: change prices in the catalogue. Only a session
// of a short authorization (container scope item,usergrade) may change prices, and only of its own shop. A SKU
// price change also sets the item's price: to item_price, which must lie within the item's SKU prices, or
// without it to the lowest SKU price.
class PriceUpdate
{
public:
    explicit PriceUpdate(Catalogue& catalogue);

    QByteArray itemPrice(const LoggedRequest& request);
    QByteArray skuPrice(const LoggedRequest& request);

private:
    // The item the request may change, or the error answer.
    Item* itemFor(const LoggedRequest& request, QByteArray& refusal);

    Catalogue& m_catalogue;
};

} // namespace fakemarket
