#pragma once

#include "Catalogue.h"
#include "HttpMessage.h"
#include "TopTypes.h"

#include <QList>
#include <QString>

#include <functional>

namespace fakemarket {

// The shops' storefronts under /shop/PATH/: the search result pages a browser gets for a shop's search form,
// in the markup of the shop's own layout (whatever form the client posted), GBK-encoded as the real storefronts
// send them. The search form is read from the query and an x-www-form-urlencoded body, percent-encoded GBK.
class StorefrontPages
{
public:
    static constexpr int ItemsPerPage = 20;

    // baseUrl gives the simulator's address, which the item links start with.
    StorefrontPages(const Catalogue& catalogue, std::function<QString()> baseUrl);

    // Any path under /shop/: PATH/ and PATH/search.htm answer a search page, everything else is not found.
    HttpResponse search(const HttpRequest& request);

    // The storefront requests, with their form parameters decoded from GBK.
    QList<LoggedRequest> requests() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    struct Result
    {
        int page = 1;
        int total = 0; // the items that match, on every page
        QList<const Item*> items; // of this page
    };

    static Result find(const Shop& shop, const QMap<QString, QString>& form);
    QString itemLink(Storefront::Layout layout, const Item& item) const;
    QString newStylePage(const Shop& shop, const Result& result) const;
    QString oldStylePage(const Shop& shop, const Result& result) const;
    QString shopUrl(const Shop& shop) const;

    const Catalogue& m_catalogue;
    std::function<QString()> m_baseUrl;
    QList<LoggedRequest> m_log;
};

} // namespace fakemarket
