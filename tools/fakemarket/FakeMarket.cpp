#include "FakeMarket.h"

#include "CatalogueJson.h"
#include "Drift.h"
#include "HttpServer.h"
#include "ItemPages.h"
#include "ItemUpdate.h"
#include "ItemsCustomGet.h"
#include "ItemsInventoryGet.h"
#include "ItemsListGet.h"
#include "ItemsOnsaleGet.h"
#include "Listing.h"
#include "LoginPages.h"
#include "PriceUpdate.h"
#include "QuantityUpdate.h"
#include "SkusQuantityUpdate.h"
#include "StorefrontPages.h"
#include "TipsPage.h"
#include "TopGateway.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace fakemarket {

FakeMarket::FakeMarket(QObject* parent)
    : QObject(parent)
    , m_catalogue(CatalogueJson::sample())
    , m_gateway(std::make_unique<TopGateway>(m_catalogue))
    , m_loginPages(std::make_unique<LoginPages>(m_catalogue))
    , m_priceUpdate(std::make_unique<PriceUpdate>(m_catalogue))
    , m_storefronts(std::make_unique<StorefrontPages>(m_catalogue, [this] { return baseUrl(); }))
    , m_itemPages(std::make_unique<ItemPages>(m_catalogue))
    , m_drift(std::make_unique<Drift>(m_catalogue, [this] { return loggedInShops(); }))
    , m_sales(std::make_unique<Drift>(
          m_catalogue, [this] { return loggedInShops(); }, Drift::Kind::Sales))
    , m_robots(std::make_unique<RobotWebhook>())
    , m_server(std::make_unique<HttpServer>())
{
    connect(m_gateway.get(), &TopGateway::requestReceived, this, &FakeMarket::requestReceived);
    connect(m_drift.get(), &Drift::drifted, this, &FakeMarket::drifted);
    connect(m_sales.get(), &Drift::drifted, this, &FakeMarket::sold);
    connect(m_drift.get(), &Drift::stockChanged, this, &FakeMarket::stockChanged);
    connect(m_sales.get(), &Drift::stockChanged, this, &FakeMarket::stockChanged);
    m_server->route(u"/router/rest"_s, [this](const HttpRequest& request) { return m_gateway->handle(request); });
    for (const QString& path : {u"/container"_s, u"/container2"_s})
        m_server->route(path, [this](const HttpRequest& request) { return m_loginPages->container(request); });
    m_server->route(u"/member/login.jhtml"_s,
                    [this](const HttpRequest& request) { return m_loginPages->login(request); });
    m_server->routePrefix(u"/shop/"_s, [this](const HttpRequest& request) { return m_storefronts->search(request); });
    for (const QString& path : {u"/item.htm"_s, u"/mall/item.htm"_s})
        m_server->route(path, [this](const HttpRequest& request) { return m_itemPages->page(request); });
    m_server->route(u"/VNKTIPS.asp"_s, &TipsPage::page);
    m_server->route(u"/control/stock"_s, [this](const HttpRequest& request) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        bool ok = false;
        const int quantity = query.queryItemValue(u"quantity"_s, QUrl::FullyDecoded).toInt(&ok);
        const int changed
            = ok && quantity >= 0 ? setShopStock(query.queryItemValue(u"nick"_s, QUrl::FullyDecoded), quantity) : -1;
        return changed < 0 ? HttpResponse::plain(404, u"no such shop, or no quantity"_s)
                           : HttpResponse::plain(200, QString::number(changed) + u" stocks changed"_s);
    });
    connect(m_robots.get(), &RobotWebhook::received, this, &FakeMarket::robotNoticeReceived);
    m_server->routePrefix(u"/robot/"_s, [this](const HttpRequest& request) { return m_robots->handle(request); });

    registerMethod(
        u"taobao.items.list.get"_s,
        [this](const LoggedRequest& request) { return ItemsListGet(m_catalogue).answer(request); },
        SessionRule::NotRequired);
    registerMethod(u"taobao.items.onsale.get"_s,
                   [this](const LoggedRequest& request) { return ItemsOnsaleGet(m_catalogue).answer(request); });
    registerMethod(u"taobao.items.inventory.get"_s,
                   [this](const LoggedRequest& request) { return ItemsInventoryGet(m_catalogue).answer(request); });
    registerMethod(u"taobao.item.update"_s,
                   [this](const LoggedRequest& request) { return ItemUpdate(m_catalogue).answer(request); });
    registerMethod(u"taobao.items.custom.get"_s,
                   [this](const LoggedRequest& request) { return ItemsCustomGet(m_catalogue).answer(request); });
    registerMethod(u"taobao.item.price.update"_s,
                   [this](const LoggedRequest& request) { return m_priceUpdate->itemPrice(request); });
    registerMethod(u"taobao.item.sku.price.update"_s,
                   [this](const LoggedRequest& request) { return m_priceUpdate->skuPrice(request); });
    registerMethod(u"taobao.item.quantity.update"_s, [this](const LoggedRequest& request) {
        const QString numIid = request.params.value(u"num_iid"_s);
        const QString skuId = request.params.value(u"sku_id"_s);
        const int before = m_catalogue.quantityOf(numIid.toLongLong(), skuId);
        const QByteArray answer = QuantityUpdate(m_catalogue).answer(request);
        if (answer.contains("<item_quantity_update_response")) {
            ++m_quantityUpdates[numIid + u'/' + skuId];
            const Item* item = m_catalogue.findItem(numIid.toLongLong());
            emit stockChanged({item->nick, item->numIid, skuId.toLongLong(), before,
                               m_catalogue.quantityOf(item->numIid, skuId), u"update "_s + request.method});
        }
        return answer;
    });
    registerMethod(u"taobao.skus.quantity.update"_s, [this](const LoggedRequest& request) {
        const qint64 numIid = request.params.value(u"num_iid"_s).toLongLong();
        // The quantities before the call: the batch changes them all at once.
        QHash<qint64, int> before;
        if (const Item* item = m_catalogue.findItem(numIid)) {
            for (const Sku& sku : item->skus)
                before.insert(sku.skuId, sku.quantity);
        }
        SkusQuantityUpdate update(m_catalogue);
        const QByteArray answer = update.answer(request);
        for (const qint64 skuId : update.appliedSkus()) {
            ++m_quantityUpdates[QString::number(numIid) + u'/' + QString::number(skuId)];
            const QString sku = QString::number(skuId);
            emit stockChanged({m_catalogue.findItem(numIid)->nick, numIid, skuId, before.value(skuId),
                               m_catalogue.quantityOf(numIid, sku), u"update "_s + request.method});
        }
        return answer;
    });
    registerMethod(u"taobao.item.update.listing"_s,
                   [this](const LoggedRequest& request) { return Listing(m_catalogue).list(request); });
    registerMethod(u"taobao.item.update.delisting"_s,
                   [this](const LoggedRequest& request) { return Listing(m_catalogue).delist(request); });
}

FakeMarket::~FakeMarket() = default;

bool FakeMarket::loadCatalogue(const QString& jsonPath, QString* error)
{
    auto catalogue = CatalogueJson::load(jsonPath, error);
    if (!catalogue)
        return false;
    m_catalogue = std::move(*catalogue);
    return true;
}

bool FakeMarket::loadCatalogueJson(const QByteArray& json, QString* error)
{
    auto catalogue = CatalogueJson::parse(json, error);
    if (!catalogue)
        return false;
    m_catalogue = std::move(*catalogue);
    return true;
}

bool FakeMarket::listen(quint16 port)
{
    return m_server->listen(port);
}

quint16 FakeMarket::port() const
{
    return m_server->port();
}

QString FakeMarket::errorString() const
{
    return m_server->errorString();
}

QString FakeMarket::baseUrl() const
{
    return u"http://127.0.0.1:"_s + QString::number(port());
}

QString FakeMarket::restUrl() const
{
    return baseUrl() + u"/router/rest"_s;
}

QString FakeMarket::containerUrl() const
{
    return baseUrl() + u"/container"_s;
}

QString FakeMarket::container2Url() const
{
    return baseUrl() + u"/container2"_s;
}

QString FakeMarket::loginUrl() const
{
    return baseUrl() + u"/member/login.jhtml"_s;
}

QString FakeMarket::itemUrl() const
{
    return baseUrl() + u"/item.htm"_s;
}

QString FakeMarket::mallItemUrl() const
{
    return baseUrl() + u"/mall/item.htm"_s;
}

QString FakeMarket::storefrontUrl(const QString& path) const
{
    return baseUrl() + u"/shop/"_s + path;
}

void FakeMarket::failCall(const QString& topMethod, int callNumber, const Fault& fault)
{
    m_gateway->faults().failCall(topMethod, callNumber, fault);
}

void FakeMarket::failNext(int count, const Fault& fault, const QString& topMethod)
{
    m_gateway->faults().failNext(count, fault, topMethod);
}

void FakeMarket::clearFaults()
{
    m_gateway->faults().clear();
}

void FakeMarket::setAnswerCharset(const QByteArray& charset)
{
    m_gateway->setAnswerCharset(charset);
}

void FakeMarket::setStallMs(int ms)
{
    m_gateway->setStallMs(ms);
}

QList<LoggedRequest> FakeMarket::requests() const
{
    return m_gateway->requests();
}

void FakeMarket::clearLog()
{
    m_gateway->clearLog();
    m_loginPages->clearLog();
    m_storefronts->clearLog();
    m_robots->clear();
}

void FakeMarket::addSession(const QString& session, const QString& nick, bool shortAuthorization)
{
    m_catalogue.addSession({session, nick, shortAuthorization});
}

void FakeMarket::setNextLoginPlan(const LoginPlan& plan)
{
    m_loginPages->setNextLoginPlan(plan);
}

bool FakeMarket::setAccountLoginPlan(const QString& userName, const LoginPlan& plan)
{
    Account* account = m_catalogue.findAccount(userName);
    if (!account)
        return false;
    account->plan = plan;
    return true;
}

QList<LoggedRequest> FakeMarket::pageRequests() const
{
    return m_loginPages->requests();
}

QList<LoggedRequest> FakeMarket::storefrontRequests() const
{
    return m_storefronts->requests();
}

QList<Session> FakeMarket::issuedSessions() const
{
    return m_loginPages->issuedSessions();
}

QString FakeMarket::robotUrl(const QString& path) const
{
    return baseUrl() + u"/robot/"_s + path;
}

QList<RobotNotice> FakeMarket::robotNotices() const
{
    return m_robots->notices();
}

void FakeMarket::startDrift(int intervalMs, quint32 seed, const QString& shopNick)
{
    m_drift->start(intervalMs, seed, shopNick);
}

void FakeMarket::stopDrift()
{
    m_drift->stop();
}

void FakeMarket::startSales(int intervalMs, quint32 seed, const QString& shopNick)
{
    m_sales->start(intervalMs, seed, shopNick);
}

void FakeMarket::stopSales()
{
    m_sales->stop();
}

QSet<QString> FakeMarket::loggedInShops() const
{
    QSet<QString> nicks;
    for (const Session& session : m_loginPages->issuedSessions())
        nicks.insert(session.nick);
    return nicks;
}

void FakeMarket::registerMethod(const QString& topMethod, MethodHandler handler, SessionRule sessionRule)
{
    m_gateway->registerMethod(topMethod, std::move(handler), sessionRule);
}

int FakeMarket::setShopStock(const QString& nick, int quantity)
{
    for (Shop& shop : m_catalogue.shops()) {
        if (shop.nick != nick)
            continue;
        int changed = 0;
        const auto change = [&](qint64 numIid, qint64 skuId, int& stock) {
            if (stock == quantity)
                return;
            emit stockChanged({nick, numIid, skuId, stock, quantity, u"stock-take"_s});
            stock = quantity;
            ++changed;
        };
        for (Item& item : shop.items) {
            for (Sku& sku : item.skus)
                change(item.numIid, sku.skuId, sku.quantity);
            if (item.skus.isEmpty())
                change(item.numIid, 0, item.num);
            else
                item.num = item.skuQuantityTotal();
        }
        return changed;
    }
    return -1;
}

} // namespace fakemarket
