#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.items.custom.get: the session's own items with one merchant code (outer_id), on sale or in the
// warehouse alike; items of other shops with the same code stay hidden.
class ItemsCustomGet
{
public:
    explicit ItemsCustomGet(const Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
