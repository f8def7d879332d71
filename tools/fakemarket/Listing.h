#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.item.update.listing and taobao.item.update.delisting: put an item of the session's own shop on sale
// (approve_status "onsale") or into the warehouse ("instock"). Listing also sets the stock of an item without
// SKUs to num; an item with SKUs keeps its quantities, though num must still be a stock (a whole number, not
// below zero).
class Listing
{
public:
    explicit Listing(Catalogue& catalogue);

    QByteArray list(const LoggedRequest& request);
    QByteArray delist(const LoggedRequest& request);

private:
    static QByteArray answer(const QString& rootName, const Item& item);

    Catalogue& m_catalogue;
};

} // namespace fakemarket
