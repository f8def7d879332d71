#pragma once

#include "Catalogue.h"
#include "HttpMessage.h"

namespace fakemarket {

// The item pages, /item.htm?id=N and /mall/item.htm?id=N: a small UTF-8 page with the item's title, for any
// item of the catalogue.
class ItemPages
{
public:
    explicit ItemPages(const Catalogue& catalogue);
    HttpResponse page(const HttpRequest& request) const;

private:
    const Catalogue& m_catalogue;
};

} // namespace fakemarket
