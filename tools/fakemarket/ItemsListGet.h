#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.items.list.get: public item details by id, of any shop; a session may come along but is not needed.
class ItemsListGet
{
public:
    static constexpr int MaxIds = 20;

    explicit ItemsListGet(const Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
