#pragma once

#include "Catalogue.h"
#include "RobotWebhook.h"
#include "TopTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace fakemarket {

class Drift;
class HttpServer;
class ItemPages;
class LoginPages;
class PriceUpdate;
class StorefrontPages;
class TopGateway;

// The simulated marketplace: a loopback HTTP server whose /router/rest stands in for the REST gateway, with
// the authorization container and the login page of the web login, the shops' storefront search pages, the
// item pages, and the chat programs' group robots that take the sync plan's notices.
class FakeMarket : public QObject
{
    Q_OBJECT

public:
    using MethodHandler = fakemarket::MethodHandler;

    explicit FakeMarket(QObject* parent = nullptr); // starts with the built-in sample catalogue
    ~FakeMarket() override;

    // Both replace the whole catalogue (sessions added with addSession included); on failure the
    // catalogue is left as it was and *error says what is wrong and where.
    bool loadCatalogue(const QString& jsonPath, QString* error = nullptr);
    bool loadCatalogueJson(const QByteArray& json, QString* error = nullptr);

    bool listen(quint16 port = 0); // on 127.0.0.1
    quint16 port() const;
    QString errorString() const; // why listen() failed
    QString baseUrl() const; // "http://127.0.0.1:P"
    QString restUrl() const; // baseUrl() + "/router/rest"
    QString containerUrl() const; // baseUrl() + "/container"
    QString container2Url() const; // baseUrl() + "/container2", the alternate container
    QString loginUrl() const; // baseUrl() + "/member/login.jhtml"
    QString itemUrl() const; // baseUrl() + "/item.htm"
    QString mallItemUrl() const; // baseUrl() + "/mall/item.htm"
    // The address of the shop whose catalogue storefront has this path: baseUrl() + "/shop/" + path.
    QString storefrontUrl(const QString& path) const;

    // Fault injection. Call numbers are 1-based and count the requests received for that TOP method
    // (every HTTP request that reaches the gateway counts, including a client's silent re-send).
    // A request gets at most one fault; failCall wins over failNext.
    void failCall(const QString& topMethod, int callNumber, const Fault& fault);
    void failNext(int count, const Fault& fault, const QString& topMethod = QString()); // empty: any method
    void clearFaults();
    // How long a Stall holds the connection (default 30000) before closing it unanswered.
    void setStallMs(int ms);
    // The gateway answers in this charset (declared in the Content-Type and the XML declaration); empty
    // for UTF-8, the default.
    void setAnswerCharset(const QByteArray& charset);

    QList<LoggedRequest> requests() const;
    // Also restarts the call numbers failCall counts, and clears pageRequests(), storefrontRequests() and
    // robotNotices().
    void clearLog();

    // Sessions accepted by the gateway: session -> seller nick.
    void addSession(const QString& session, const QString& nick, bool shortAuthorization = false);

    // The web login. What the container asks of an account is its login plan (catalogue keys captcha,
    // phone_check, authorization, error_description); setNextLoginPlan replaces it for the next login form
    // post that names an account. setAccountLoginPlan is false when the catalogue has no such account.
    void setNextLoginPlan(const LoginPlan& plan);
    bool setAccountLoginPlan(const QString& userName, const LoginPlan& plan);
    // Requests to the container and login pages (path, HTTP method, query and form parameters, body).
    QList<LoggedRequest> pageRequests() const;
    // Requests to the storefronts (path, HTTP method, query and form parameters decoded from GBK, body).
    QList<LoggedRequest> storefrontRequests() const;
    // Sessions the container has issued, in order; each is in the catalogue too.
    QList<Session> issuedSessions() const;

    // The group robots' address, baseUrl() + "/robot/" + path: "fail/..." answers HTTP 500, "refuse/..." a
    // robot's refusal (RobotWebhook).
    QString robotUrl(const QString& path) const;
    // The notices posted to the robots, in order, the failed and refused ones included.
    QList<RobotNotice> robotNotices() const;

    // Each TOP method is one handler returning the XML answer body. By default the gateway refuses the
    // method with "Invalid session" unless the request carries a known session; with
    // SessionRule::NotRequired it may come without one, but a session it does carry must still be known.
    void registerMethod(const QString& topMethod, MethodHandler handler,
                        SessionRule sessionRule = SessionRule::Required);

    // How many quantity updates the gateway has applied to an item (empty SKU id) or to one of its SKUs,
    // since the simulator started: each SKU of a taobao.skus.quantity.update call counts once, as a
    // taobao.item.quantity.update call of that SKU does.
    int quantityUpdatesApplied(qint64 numIid, const QString& skuId) const
    {
        return m_quantityUpdates.value(QString::number(numIid) + u'/' + skuId);
    }

    const Catalogue& catalogue() const { return m_catalogue; }
    Catalogue& catalogue() { return m_catalogue; }

    // Other sellers' stock moving on its own: every intervalMs a few random SKU quantities (or nums of items
    // without SKUs) of the drifting shops change by a small amount, never below zero, the same way for the
    // same seed. The drifting shops are the shop named shopNick or, with shopNick empty, every shop no session
    // issued by the web login belongs to (the seller who logs in keeps the stock it sets). Starting again
    // restarts the seed.
    void startDrift(int intervalMs, quint32 seed, const QString& shopNick = QString());
    void stopDrift();
    // The own shop selling: every intervalMs a few random stocks of the selling shops go down by a small amount,
    // never below zero, the same way for the same seed. The selling shops are the shop named shopNick or, with
    // shopNick empty, every shop a session issued by the web login belongs to (the logged-in seller's). Runs
    // besides a drift; starting again restarts the seed.
    void startSales(int intervalMs, quint32 seed, const QString& shopNick = QString());
    void stopSales();

    // A stock-take in a shop: every item's num and every SKU's quantity of the shop becomes quantity. Also from
    // outside, for a sandbox: POST /control/stock?nick=NICK&quantity=N (loopback only, as the server listens).
    // Returns how many stocks changed; -1 when there is no such shop.
    int setShopStock(const QString& nick, int quantity);

signals:
    void requestReceived(const fakemarket::LoggedRequest& request);
    void drifted(); // after each drift round
    void sold(); // after each sales round
    // Every stock change of any shop, as it is made: each stock of a quantity update the gateway applied (one
    // change per SKU of a batch, the same quantity set again included), each stock a sale or a drift moved.
    void stockChanged(const fakemarket::StockChange& change);
    // A notice posted to a robot, as it is answered.
    void robotNoticeReceived(const fakemarket::RobotNotice& notice);

private:
    // The shops of the sessions the web login has issued.
    QSet<QString> loggedInShops() const;

    Catalogue m_catalogue;
    std::unique_ptr<TopGateway> m_gateway;
    std::unique_ptr<LoginPages> m_loginPages;
    std::unique_ptr<PriceUpdate> m_priceUpdate;
    std::unique_ptr<StorefrontPages> m_storefronts;
    std::unique_ptr<ItemPages> m_itemPages;
    std::unique_ptr<Drift> m_drift;
    std::unique_ptr<Drift> m_sales;
    std::unique_ptr<RobotWebhook> m_robots;
    std::unique_ptr<HttpServer> m_server;
    QHash<QString, int> m_quantityUpdates; // "num_iid/sku_id" -> updates applied
};

} // namespace fakemarket
