#pragma once

#include "Catalogue.h"
#include "TopTypes.h"

namespace fakemarket {

// taobao.item.update: changes an item of the session's own shop. Only list_time is taken (the planned
// listing time, stored on the item as it is sent); the simulator never lists an item by itself at that time.
class ItemUpdate
{
public:
    explicit ItemUpdate(Catalogue& catalogue);
    QByteArray answer(const LoggedRequest& request);

private:
    Catalogue& m_catalogue;
};

} // namespace fakemarket
