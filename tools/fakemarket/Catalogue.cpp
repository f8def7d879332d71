/*
 * Holds the simulated marketplace's apps, shops with their items and SKUs, sessions and accounts
 * in plain lists that are searched linearly. The find functions return pointers into those lists,
 * so appending to a list can invalidate pointers handed out earlier. The add functions overwrite
 * an entry with the same key instead of appending a duplicate. The constructor seeds the built-in
 * apps through addApp, so a later app with one of their keys replaces it.
 */
#include "Catalogue.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

int Item::skuQuantityTotal() const
{
    // An item without SKUs totals zero.
    int total = 0;
    for (const Sku& sku : skus)
        total += sku.quantity;
    return total;
}

QList<App> Catalogue::builtInApps()
{
    return {
        {u"12345678"_s, u"0123456789abcdef0123456789abcdef"_s},
        {QString::fromUtf8(FAKEMARKET_DEFAULT_APP_KEY), QString::fromUtf8(FAKEMARKET_DEFAULT_APP_SECRET)},
    };
}

Catalogue::Catalogue()
{
    // Going through addApp means built-ins sharing a key collapse to the last one.
    for (const App& app : builtInApps())
        addApp(app);
}

const App* Catalogue::findApp(const QString& key) const
{
    for (const App& app : m_apps) {
        if (app.key == key)
            return &app;
    }
    return nullptr;
}

void Catalogue::addApp(const App& app)
{
    for (App& known : m_apps) {
        if (known.key == app.key) {
            known = app;
            return;
        }
    }
    m_apps.append(app);
}

const Shop* Catalogue::findShop(const QString& nick) const
{
    for (const Shop& shop : m_shops) {
        if (shop.nick == nick)
            return &shop;
    }
    return nullptr;
}

const Shop* Catalogue::findStorefront(const QString& path) const
{
    // An empty path marks a shop without a storefront, so it must never match one.
    if (path.isEmpty())
        return nullptr;
    for (const Shop& shop : m_shops) {
        if (shop.storefront.path == path)
            return &shop;
    }
    return nullptr;
}

const Item* Catalogue::findItem(qint64 numIid) const
{
    // The first item with that id wins, searching shops in list order.
    for (const Shop& shop : m_shops) {
        for (const Item& item : shop.items) {
            if (item.numIid == numIid)
                return &item;
        }
    }
    return nullptr;
}

Item* Catalogue::findItem(qint64 numIid)
{
    // Casting const away is valid here because this overload is only reached on a non-const
    // catalogue.
    return const_cast<Item*>(std::as_const(*this).findItem(numIid));
}

int Catalogue::quantityOf(qint64 numIid, const QString& skuId) const
{
    const Item* item = findItem(numIid);
    if (!item)
        return -1;
    // An empty SKU id yields the item's num even when the item has SKUs.
    if (skuId.isEmpty())
        return item->num;
    for (const Sku& sku : item->skus) {
        // The id is compared as decimal text: "12" matches skuId 12, but "012" does not.
        if (QString::number(sku.skuId) == skuId)
            return sku.quantity;
    }
    return -1;
}

const Session* Catalogue::findSession(const QString& session) const
{
    // An empty token never matches, even a stored session whose token is empty.
    if (session.isEmpty())
        return nullptr;
    for (const Session& known : m_sessions) {
        if (known.session == session)
            return &known;
    }
    return nullptr;
}

void Catalogue::addSession(const Session& session)
{
    for (Session& known : m_sessions) {
        if (known.session == session.session) {
            known = session;
            return;
        }
    }
    m_sessions.append(session);
}

const Account* Catalogue::findAccount(const QString& userName) const
{
    for (const Account& account : m_accounts) {
        if (account.userName == userName)
            return &account;
    }
    return nullptr;
}

Account* Catalogue::findAccount(const QString& userName)
{
    return const_cast<Account*>(std::as_const(*this).findAccount(userName));
}

void Catalogue::addAccount(const Account& account)
{
    for (Account& known : m_accounts) {
        if (known.userName == account.userName) {
            known = account;
            return;
        }
    }
    m_accounts.append(account);
}

} // namespace fakemarket
