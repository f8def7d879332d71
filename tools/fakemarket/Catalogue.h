#pragma once

#include <QList>
#include <QString>

namespace fakemarket {

struct App
{
    QString key;
    QString secret;
};

struct Sku
{
    qint64 skuId = 0;
    QString properties; // "pid:vid;pid:vid"
    QString propertiesName; // "pid:vid:property name:value name;..."
    int quantity = 0;
    QString price; // kept as text, e.g. "12.50"
    QString outerId;
};

struct Item
{
    qint64 numIid = 0;
    QString title;
    QString nick; // the shop's
    QString outerId;
    QString approveStatus; // "onsale" or "instock"
    int num = 0;
    QString price;
    bool isFenxiao = false;
    QString propsName; // "pid:vid:property name:value name;..."
    QString propertyAlias; // "pid:vid:alias;..."
    QString sellerCids; // the shop's own categories: ",cid,cid,"
    QString listTime; // "yyyy-MM-dd HH:mm:ss" of the last (or planned) listing; empty when never listed
    QString delistTime; // "yyyy-MM-dd HH:mm:ss"; empty when none
    int validThru = 7; // days a listing lasts
    bool hasShowcase = false; // recommended in the shop window
    // When the seller last changed the item (its stock, price or listing), "yyyy-MM-dd HH:mm:ss"; sales leave it.
    QString modified = QStringLiteral("2026-01-01 08:00:00");
    QList<Sku> skus;

    // The SKU quantities added up: the num of an item with SKUs once its stock has changed.
    int skuQuantityTotal() const;
};

// One stock that changed: an item's num (skuId 0, for an item without SKUs) or a SKU's quantity, and why.
struct StockChange
{
    QString nick; // the shop's
    qint64 numIid = 0;
    qint64 skuId = 0;
    int before = 0;
    int after = 0;
    QString cause; // "update METHOD", "sale" or "drift"
};

// A shop's web storefront, at the simulator's /shop/PATH/, and the markup of its search pages.
struct Storefront
{
    enum class Layout {
        NewStyle = 0, // ordinary new-style shop
        OldStyle = 1,
        Mall = 2, // new-style markup, links to the mall's item pages
        NewStyleB = 3, // new-style shop whose item links carry class="item-name"
    };
    QString path; // empty: the shop has no storefront
    Layout layout = Layout::NewStyle;
};

struct Shop
{
    enum class Type { Taobao, Tmall };
    QString nick;
    Type type = Type::Taobao;
    QList<Item> items;
    Storefront storefront;
};

struct Session
{
    QString session;
    QString nick;
    bool shortAuthorization = false;
};

// What the simulated web login asks of an account before the container issues a session.
struct LoginPlan
{
    bool captcha = false; // the login form wants a captcha with the password
    bool phoneCheck = false; // the container asks for a phone check, once per login
    bool authorization = false; // the container asks the user to authorize the app key, once per key and scope
    QString errorDescription; // the container answers an error page with this description instead
};

// A marketplace login the simulated login page accepts.
struct Account
{
    QString userName;
    QString password;
    QString nick;
    LoginPlan plan;
};

// Everything the simulated marketplace knows. Warehouse items are the shops' items with approveStatus
// "instock". Pointers returned by the find functions stay valid until the catalogue is changed.
class Catalogue
{
public:
    // The test app and the program's built-in app, which every catalogue knows.
    static QList<App> builtInApps();

    Catalogue();

    const QList<App>& apps() const { return m_apps; }
    const App* findApp(const QString& key) const;
    // Replaces an app with the same key.
    void addApp(const App& app);

    const QList<Shop>& shops() const { return m_shops; }
    QList<Shop>& shops() { return m_shops; }
    const Shop* findShop(const QString& nick) const;
    // The shop whose storefront lies at /shop/PATH/.
    const Shop* findStorefront(const QString& path) const;
    const Item* findItem(qint64 numIid) const;
    Item* findItem(qint64 numIid);
    // The stock of an item (empty SKU id: its num) or of one of its SKUs; -1 when there is no such stock.
    int quantityOf(qint64 numIid, const QString& skuId) const;

    const QList<Session>& sessions() const { return m_sessions; }
    const Session* findSession(const QString& session) const;
    // Replaces a session with the same token.
    void addSession(const Session& session);

    const QList<Account>& accounts() const { return m_accounts; }
    const Account* findAccount(const QString& userName) const;
    Account* findAccount(const QString& userName);
    void addAccount(const Account& account);

private:
    QList<App> m_apps;
    QList<Shop> m_shops;
    QList<Session> m_sessions;
    QList<Account> m_accounts;
};

} // namespace fakemarket
