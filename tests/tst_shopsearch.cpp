// The shop search of the add-items window: the storefront pages of the four shop types read against the
// marketplace simulator, the early stop, the zero-result messages, the address checks, cancel, the
// transport error, and the finish that adds what was found; the page reader's edge cases on small pages.
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "source/ShopSearch.h"
#include "source/StorefrontPages.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using Storefront::ShopType;

namespace {
// Each shop has 45 items. A full search sends three page requests (testSearchWalksEveryPage), and
// the first page alone brings 20 addresses (testCancelKeepsFoundAddresses).
constexpr int ShopItems = 45;
// Item ids are FirstId + type * 1000 + i, so each shop type gets its own range. For example, item
// 7 of type 2 is 5200002008.
constexpr qint64 FirstId = 5200000001;
// %1 is the number of addresses found. The prompt answer decides whether they are added to the
// list.
const QString Question = u"完成搜索,共搜索到 %1 个符合条件的商品.是否马上加入下载源?"_s;
// Appended to every zero-result message in testZeroResults_data.
const QString TypeHint = u"\r\n（友情提示：请注意检查选择店铺类型是否正确）"_s;

// The storefront path of a layout, for example "shop2" for type 2. The catalogue and shopAddress
// share it, so an address built for a type reaches the storefront of that layout.
QString shopPath(ShopType type)
{
    return u"shop%1"_s.arg(int(type));
}

// One storefront of 45 items per shop type; every third title holds "纯棉 T恤".
QByteArray catalogue()
{
    QJsonArray shops;
    // One shop per layout 0..3. The JSON layout value equals the type, so testZeroResults can read
    // one layout with another type by passing a different shop.
    for (int type = 0; type < 4; ++type) {
        QJsonArray items;
        for (int i = 0; i < ShopItems; ++i) {
            // i % 3 == 0 holds for i = 0, 3, …, 42, which is 15 titles. This is why the keyword
            // rows expect 15 found.
            const QString title = i % 3 == 0 ? u"纯棉 T恤 %1"_s.arg(i) : u"宝贝 %1"_s.arg(i);
            items.append(QJsonObject{{u"num_iid"_s, FirstId + type * 1000 + i},
                                     {u"title"_s, title},
                                     {u"num"_s, 3},
                                     {u"price"_s, u"9.90"_s}});
        }
        shops.append(
            QJsonObject{{u"nick"_s, u"店铺%1"_s.arg(type)},
                        {u"items"_s, items},
                        {u"storefront"_s, QJsonObject{{u"path"_s, shopPath(ShopType(type))}, {u"layout"_s, type}}}});
    }
    // Read by the simulator in init through loadCatalogueJson.
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}}).toJson();
}
} // namespace

// Each test gets a fresh simulator, test context, busy panel and search from init, and cleanup
// destroys them.
class TestShopSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testSearchWalksEveryPage_data();
    void testSearchWalksEveryPage();
    void testKeywordForms_data();
    void testKeywordForms();
    void testZeroResults_data();
    void testZeroResults();
    void testAddressChecks_data();
    void testAddressChecks();
    void testAddressWithoutScheme();
    void testCancelKeepsFoundAddresses();
    void testCancelStopsThePageOnItsWay();
    void testPageTooLarge();
    void testAnsweredNoKeepsTheList();
    void testTransportError();

    void testPageReaderEdges_data();
    void testPageReaderEdges();

private:
    // For example, base URL + "/shop/shop3" for type 3. This is the form that start accepts and
    // that is stored as the remembered address.
    QString shopAddress(ShopType type) const { return m_market->baseUrl() + u"/shop/"_s + shopPath(type); }
    // True once the search reports it is not running. False after 20 s.
    bool waitUntilIdle();
    // Returns the new group's id as MAX(Uniqid), so it relies on each insert getting the largest
    // Uniqid.
    qint64 addGroup(int tag, const QString& name);
    // num_iid of the list rows with this Tag, in insert order.
    QStringList storedIds(int tag) const;

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<BusyPanel> m_busy;
    std::unique_ptr<ShopSearch> m_search;
    // Every request body the search sends, in order, captured from requestSent.
    QStringList m_bodies;
};

void TestShopSearch::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    // A failed load aborts the test here, before any search runs.
    QVERIFY2(m_market->loadCatalogueJson(catalogue(), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    Endpoints endpoints = TestContext::simulatorEndpoints(m_market->baseUrl());
    // With both domains set to the local host, the simulator's addresses pass the domain checks.
    // Foreign hosts in testAddressChecks are still rejected.
    endpoints.marketDomain = u"127.0.0.1"_s;
    endpoints.mallDomain = u"127.0.0.1"_s;
    m_test = std::make_unique<TestContext>(endpoints);
    QVERIFY(m_test->isOpen());
    // As the window does when it shows.
    ShopSearch::ensureSettings(m_test->ctx().store().params());
    // The caption given here is the base. Captions seen during a search add "..." and counts to
    // it.
    m_busy = std::make_unique<BusyPanel>(u"正在搜索中"_s, true);
    m_search = std::make_unique<ShopSearch>(m_test->ctx(), *m_busy);
    m_bodies.clear();
    // Connected before any start, so m_bodies[0] is always the first page's body.
    connect(m_search.get(), &ShopSearch::requestSent, this, [this](const QString& body) { m_bodies << body; });
}

void TestShopSearch::cleanup()
{
    // The search holds references to the busy panel and the context, so it is destroyed before
    // them.
    m_search.reset();
    m_busy.reset();
    m_test.reset();
    m_market.reset();
}

bool TestShopSearch::waitUntilIdle()
{
    // qWaitFor keeps the event loop turning, which the network replies need while the test waits.
    return QTest::qWaitFor([&] { return !m_search->isRunning(); }, 20000);
}

qint64 TestShopSearch::addGroup(int tag, const QString& name)
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Groups (Tag, GroupName) VALUES (?, ?)"_s, {tag, name});
    return SqlUtil::scalar(m_test->db(), u"SELECT MAX(Uniqid) FROM TB_Groups"_s).toLongLong();
}

QStringList TestShopSearch::storedIds(int tag) const
{
    QStringList ids;
    QSqlQuery query = SqlUtil::exec(m_test->db(), u"SELECT num_iid FROM TB_URL WHERE Tag = ? ORDER BY Uniqid"_s, {tag});
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

void TestShopSearch::testSearchWalksEveryPage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("itemPage");
    // The type 1 row has no leading "&", unlike the other three.
    QTest::addColumn<QString>("pageKey"); // how the later pages name their number
    QTest::newRow("普通C店") << 0 << u"/item.htm"_s << u"&pageNum="_s;
    QTest::newRow("旧版C店") << 1 << u"/item.htm"_s << u"pageNum="_s;
    QTest::newRow("天猫商城") << 2 << u"/mall/item.htm"_s << u"&pageNum="_s;
    QTest::newRow("普通C店(新版旺铺)") << 3 << u"/item.htm"_s << u"&pageNo="_s;
}

void TestShopSearch::testSearchWalksEveryPage()
{
    QFETCH(int, type);
    QFETCH(QString, itemPage);
    QFETCH(QString, pageKey);
    // Tag 0 is the list the Source searches store into (storedIds(0) below).
    const qint64 group = addGroup(0, u"默认"_s);
    // One item is in the list already (in another group): it is not added twice.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_URL (Tag, uGroup, num_iid) VALUES (0, 99, ?)"_s,
                  {QString::number(FirstId + type * 1000 + 7)});
    QStringList captions;
    // Records every caption change, so the test can check that the bare "..." caption appeared.
    connect(m_busy.get(), &BusyPanel::changed, this, [&] { captions << m_busy->caption(); });
    QSignalSpy added(m_search.get(), &ShopSearch::added);
    // The scripted prompt answers yes to the question, so the found addresses are added.
    m_test->prompt().queue(true);
    QString underQuestion;
    // Runs while the question is open. It captures the caption the panel shows at that moment.
    m_test->prompt().setWhileOpen([&](const ScriptedPrompt::Entry&) { underQuestion = m_busy->caption(); });

    // Blanks around the address and a closing slash are not part of the shop's address.
    QCOMPARE(m_search->start(ListTag::Source, group, ShopType(type), u"  "_s + shopAddress(ShopType(type)) + u"/ "_s,
                             QString()),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());

    // One body per page. The later pages carry their number under the type's page key.
    QCOMPARE(m_bodies.size(), 3);
    QVERIFY2(m_bodies.at(1).contains(pageKey + u"2"_s), qPrintable(m_bodies.at(1)));
    QVERIFY2(m_bodies.at(2).contains(pageKey + u"3"_s), qPrintable(m_bodies.at(2)));
    const QStringList& found = m_search->addresses();
    QCOMPARE(found.size(), ShopItems);
    // The first address is item 0. The mall type uses /mall/item.htm, the others /item.htm.
    QCOMPARE(found.first(), m_market->baseUrl() + itemPage + u"?id="_s + QString::number(FirstId + type * 1000));
    // The 45 addresses are all different.
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), ShopItems);
    QCOMPARE(m_test->prompt().texts(), QStringList{Question.arg(ShopItems)});
    QCOMPARE(added.size(), 1);
    QVERIFY(!m_busy->isVisible());
    QVERIFY(captions.contains(u"正在搜索中..."_s));
    // The caption under the question counted every address found.
    QCOMPARE(underQuestion, type == 1 ? u"正在搜索中...(45/45)"_s : u"正在搜索中...(45/45) 页:3/3"_s);

    // Added to the window's list and group, the item already there once.
    QCOMPARE(storedIds(0).size(), ShopItems);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_URL WHERE uGroup = ?"_s, {group}).toInt(),
             ShopItems - 1);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT detail_url FROM TB_URL WHERE uGroup = ? ORDER BY Uniqid"_s, {group})
                 .toString(),
             found.first());
    // The search is remembered for the list.
    const Params& params = m_test->ctx().store().params();
    // Stored with the outer blanks trimmed but with its closing slash.
    QCOMPARE(params.GetParam(ParamNo::SourceShopAddress), shopAddress(ShopType(type)) + u'/');
    QCOMPARE(params.GetParam(ParamNo::SourceShopType), QString::number(type));
}

void TestShopSearch::testKeywordForms_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("sent"); // what the first body says of the keyword
    QTest::addColumn<int>("found");
    // With no keyword, the old style sends searchWord=null and the new styles send an empty
    // keyword=.
    QTest::newRow("old style, no keyword: null") << 1 << QString() << u"&searchWord=null&"_s << ShopItems;
    QTest::newRow("new style, no keyword: empty") << 0 << QString() << u"&keyword=&"_s << ShopItems;
    // This row and the next expect the same encoded keyword, though this input has outer blanks.
    // The keyword is trimmed before it is encoded.
    QTest::newRow("old style, space and Chinese")
        << 1 << u" 纯棉 T恤 "_s << u"&searchWord=%B4%BF%C3%DE+T%D0%F4&"_s << 15;
    QTest::newRow("new style, space and Chinese") << 3 << u"纯棉 T恤"_s << u"&keyword=%B4%BF%C3%DE+T%D0%F4&"_s << 15;
}

void TestShopSearch::testKeywordForms()
{
    QFETCH(int, type);
    QFETCH(QString, keyword);
    QFETCH(QString, sent);
    QFETCH(int, found);
    // The answer is no. The question is still asked, with the count found.
    m_test->prompt().queue(false);
    QCOMPARE(m_search->start(ListTag::Target, 0, ShopType(type), shopAddress(ShopType(type)), keyword),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    QVERIFY2(m_bodies.first().contains(sent), qPrintable(m_bodies.first()));
    QCOMPARE(m_search->addresses().size(), found);
    QCOMPARE(m_test->prompt().texts(), QStringList{Question.arg(found)});
    // The keyword is remembered trimmed.
    QCOMPARE(m_test->ctx().store().params().GetParam(ParamNo::TargetShopKeyword), keyword.trimmed());
}

void TestShopSearch::testZeroResults_data()
{
    QTest::addColumn<int>("type");
    // Differs from type only in the last two rows.
    QTest::addColumn<int>("shop"); // the layout the storefront really has
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("message");
    const QString none = u"完成搜索,共搜索到 0 个符合条件的商品."_s + TypeHint;
    // The old style's message has "." after 完成搜索 where the others have ",".
    QTest::newRow("old style") << 1 << 1 << u"不存在"_s << u"完成搜索.共搜索到 0 个符合条件的商品."_s + TypeHint;
    QTest::newRow("new style") << 0 << 0 << u"不存在"_s << none;
    QTest::newRow("mall") << 2 << 2 << u"不存在"_s << none;
    QTest::newRow("new-style page read as old style")
        << 1 << 0 << QString() << u"完成搜索.共搜索到 0 个符合条件的商品."_s + TypeHint;
    // The count is there, but no link of the chosen type.
    QTest::newRow("shop of anchor B read with anchor A") << 0 << 3 << QString() << u"."_s + none;
}

void TestShopSearch::testZeroResults()
{
    QFETCH(int, type);
    QFETCH(int, shop);
    QFETCH(QString, keyword);
    QFETCH(QString, message);
    m_busy->setCaption(QString());
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType(type), shopAddress(ShopType(shop)), keyword),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    // One information prompt after a single request, and nothing is kept.
    QCOMPARE(m_test->prompt().texts(), QStringList{message});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Information);
    QCOMPARE(m_bodies.size(), 1);
    QVERIFY(m_search->addresses().isEmpty());
    QVERIFY(!m_busy->isVisible());
}

void TestShopSearch::testAddressChecks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning");
    // The warnings quote the built-in examples and pattern, even though the test runs on the
    // simulator endpoints.
    const Endpoints builtIn = Endpoints::builtIn();
    // Blanks only count as no address.
    QTest::newRow("empty") << 0 << u"  "_s << int(ShopSearch::Start::NoAddress)
                           << u"请输入淘宝店铺地址.格式如 "_s + builtIn.shopExample;
    QTest::newRow("empty, mall") << 2 << QString() << int(ShopSearch::Start::NoAddress)
                                 << u"请输入淘宝店铺地址.格式如 "_s + builtIn.mallShopExample;
    QTest::newRow("another domain") << 0 << u"http://shop.example.com"_s << int(ShopSearch::Start::WrongDomain)
                                    << u"请输入正确的淘宝C店店铺地址."_s;
    QTest::newRow("not a web address") << 0 << u"ftp://127.0.0.1/shop"_s << int(ShopSearch::Start::WrongDomain)
                                       << u"请输入正确的淘宝C店店铺地址."_s;
    // With or without a scheme, a blank in the host is reported with the host quoted.
    QTest::newRow("a blank in the host") << 0 << u"shop123 .127.0.0.1"_s << int(ShopSearch::Start::WrongDomain)
                                         << u"店铺地址的域名\"shop123 .127.0.0.1\"不正确:含有空格,请检查后重新输入."_s;
    QTest::newRow("a full-width blank in the host")
        << 0 << u"http://shop123\u3000.127.0.0.1/"_s << int(ShopSearch::Start::WrongDomain)
        << u"店铺地址的域名\"shop123\u3000.127.0.0.1\"不正确:含有空格,请检查后重新输入."_s;
    // The domain must be the host itself, not a prefix of it.
    QTest::newRow("the domain inside another site's name")
        << 0 << u"http://127.0.0.1.example.net/shop"_s << int(ShopSearch::Start::WrongDomain)
        << u"请输入正确的淘宝C店店铺地址."_s;
    // The mall type has its own wording, which quotes the mall pattern.
    QTest::newRow("another domain, mall") << 2 << u"http://shop.example.com"_s << int(ShopSearch::Start::WrongDomain)
                                          << u"请输入正确的天猫商城店铺地址.(格式 "_s + builtIn.mallShopPattern + u')';
}

void TestShopSearch::testAddressChecks()
{
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(int, result);
    QFETCH(QString, warning);
    const Params& params = m_test->ctx().store().params();
    // Preset so the test can show that a rejected start leaves the remembered address as it was.
    params.storeParam(ParamNo::SourceShopAddress, u"remembered"_s);
    // The result comes back from start at once. No request is sent and the panel is not shown.
    QCOMPARE(int(m_search->start(ListTag::Source, 0, ShopType(type), address, QString())), result);
    QCOMPARE(m_test->prompt().texts(), QStringList{warning});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);
    QVERIFY(m_bodies.isEmpty());
    QVERIFY(!m_busy->isVisible());
    QCOMPARE(params.GetParam(ParamNo::SourceShopAddress), u"remembered"_s);
}

void TestShopSearch::testAddressWithoutScheme()
{
    // Typed without "http://": searched and remembered with it.
    m_test->prompt().queue(false);
    const QString address = shopAddress(ShopType::Ordinary);
    QVERIFY(address.startsWith(u"http://"_s));
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType::Ordinary, address.mid(7), QString()),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    QCOMPARE(m_test->prompt().texts(), QStringList{Question.arg(ShopItems)});
    QCOMPARE(m_search->addresses().size(), ShopItems);
    QCOMPARE(m_test->ctx().store().params().GetParam(ParamNo::SourceShopAddress), address);
}

void TestShopSearch::testCancelKeepsFoundAddresses()
{
    QSignalSpy found(m_search.get(), &ShopSearch::addressesFound);
    // The user cancels once the first page is in.
    connect(m_search.get(), &ShopSearch::addressesFound, this, [this] {
        if (m_search->addresses().size() == 20 && m_busy->isVisible())
            m_busy->requestCancel();
    });
    // The panel's cancel request reaches the search only through this connection.
    connect(m_busy.get(), &BusyPanel::cancelRequested, m_search.get(), &ShopSearch::cancel);
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType::Ordinary, shopAddress(ShopType::Ordinary), QString()),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    // Leaves time for any page still on its way. It would show up as more addresses, signals or
    // bodies.
    QTest::qWait(m_test->ctx().timing().scaled(2000));
    QCOMPARE(m_search->addresses().size(), 20);
    QCOMPARE(found.size(), 1);
    // The signal's first argument is the address list itself.
    QCOMPARE(found.first().first().toStringList(), m_search->addresses());
    QCOMPARE(m_bodies.size(), 1);
    QVERIFY(!m_busy->isVisible());
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestShopSearch::testCancelStopsThePageOnItsWay()
{
    // A shop that never answers, and time at its real pace: only the cancel can close the connection
    // before the ten-second time-out.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // A second context at scale 1.0. Time-outs run at their real length here, not scaled as in
    // m_test.
    TestContext realTime(m_test->ctx().endpoints(), 1.0);
    QVERIFY(realTime.isOpen());
    ShopSearch::ensureSettings(realTime.ctx().store().params());
    BusyPanel busy(u"正在搜索中"_s, true);
    ShopSearch search(realTime.ctx(), busy);
    const QString address = u"http://127.0.0.1:%1/shop/x"_s.arg(silent.serverPort());
    QCOMPARE(search.start(ListTag::Source, 0, ShopType::Ordinary, address, QString()), ShopSearch::Start::Started);
    QVERIFY(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 5000));
    QTcpSocket* shop = silent.nextPendingConnection();
    // The request has arrived, so the cancel below hits a connection that is open and unanswered.
    QVERIFY(QTest::qWaitFor([&] { return shop->bytesAvailable() > 0; }, 5000)); // the request is there
    search.cancel();
    // The shop side sees the connection closed by the cancel, well inside the wait.
    QVERIFY(QTest::qWaitFor([&] { return shop->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(!search.isRunning());
    QVERIFY(!busy.isVisible());
    // A cancel shows no message.
    QVERIFY(realTime.prompt().entries().isEmpty());
}

void TestShopSearch::testPageTooLarge()
{
    // A "shop" that sends a page without end (no length announced).
    QTcpServer endless;
    QVERIFY(endless.listen(QHostAddress::LocalHost));
    connect(&endless, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* socket = endless.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // No Content-Length, and the server keeps writing, so the reader cannot know the
            // page's end.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
            const QByteArray chunk(1024 * 1024, 'x');
            // The loop writes 1 MiB chunks while sent <= MaxPageBytes. The body therefore goes
            // past the limit by at least one chunk.
            for (qint64 sent = 0; sent <= ShopSearch::MaxPageBytes; sent += chunk.size())
                socket->write(chunk);
        });
    });
    const QString address = u"http://127.0.0.1:%1/shop/x"_s.arg(endless.serverPort());
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType::Ordinary, address, QString()), ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    // The search stops with this warning instead of reading the whole stream.
    QCOMPARE(m_test->prompt().texts(),
             QStringList{u"店铺页面超过 20 MB,不是店铺的搜索结果页面,搜索已停止.请检查店铺地址和店铺类型."_s});
    QVERIFY(!m_busy->isVisible());
    QVERIFY(m_search->addresses().isEmpty());
}

void TestShopSearch::testAnsweredNoKeepsTheList()
{
    m_test->prompt().queue(false);
    QSignalSpy added(m_search.get(), &ShopSearch::added);
    QCOMPARE(m_search->start(ListTag::Target, 0, ShopType::OldStyle, shopAddress(ShopType::OldStyle), QString()),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    // The found addresses stay in the search after a no.
    QCOMPARE(m_search->addresses().size(), ShopItems);
    QVERIFY(added.isEmpty());
    QVERIFY(!m_busy->isVisible());
    // The Target list (tag 1) gets nothing and added is never emitted.
    QVERIFY(storedIds(1).isEmpty());
}

void TestShopSearch::testTransportError()
{
    // A port nobody listens on.
    QTcpServer closed;
    // Listening and then closing frees a port that nobody listens on, so the connection is
    // refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString address = u"http://127.0.0.1:%1/shop/x"_s.arg(closed.serverPort());
    closed.close();
    // start still returns Started. The refusal arrives later as a prompt.
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType::Ordinary, address, QString()), ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"网络通讯错误,请稍候重试."_s});
    QCOMPARE(m_test->prompt().last().title, u"提示"_s);
    QVERIFY(!m_busy->isVisible());

    // The fresh client searches again.
    m_test->prompt().clear();
    m_test->prompt().queue(false);
    // The same search object works again after the error.
    QCOMPARE(m_search->start(ListTag::Source, 0, ShopType::Ordinary, shopAddress(ShopType::Ordinary), QString()),
             ShopSearch::Start::Started);
    QVERIFY(waitUntilIdle());
    QCOMPARE(m_search->addresses().size(), ShopItems);
}

void TestShopSearch::testPageReaderEdges_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("skipped");
    using Outcome = Storefront::PageReader::Outcome;
    // The two link forms: "a" by target="_blank", "b" by class="item-name".
    const QString a = u"<a target=\"_blank\" href=\"http://i/item.htm?id="_s;
    const QString b = u"<a class=\"item-name\" href=\"http://i/item.htm?id="_s;
    // %1 is the page count shown as "1/%1". %2 is the total number of items.
    const QString newTop
        = u"展开或者收缩<span class=\"page-info\">1/%1</span>共搜索到<span> %2 </span>个符合条件的商品"_s;
    // Five pages, but the total of 2 is reached on this page, so reading finishes.
    QTest::newRow("new style: the list holds the total, pages remain")
        << 0 << newTop.arg(5).arg(2) + a + u"11&x\">"_s + a + u"12&x\">"_s + u"<form id=\"J_Pagination\">"_s
        << int(Outcome::Finished) << QStringList{u"11"_s, u"12"_s} << 5 << 0;
    // The disabled next link still leaves the outcome NextPage, with 1 of 3 items read.
    QTest::newRow("new style: more to come")
        << 3 << newTop.arg(2).arg(3) + b + u"11\">"_s + u"<a class=\"disable\">下一页</a>"_s << int(Outcome::NextPage)
        << QStringList{u"11"_s} << 2 << 0;
    // Without the J_Pagination form or a next marker, nothing is read. pageCount is not checked
    // for NoResults.
    QTest::newRow("new style: no end marker reads nothing")
        << 0 << newTop.arg(2).arg(3) + a + u"11&\">"_s << int(Outcome::NoResults) << QStringList() << 1 << 0;
    // Page info "4" without a slash still gives 4 pages. The J_SearchAsync next class marks more
    // to come.
    QTest::newRow("new style: page info without a slash")
        << 0
        << u"展开或者收缩<span class=\"page-info\">4</span>共搜索到<span>9</span>个符合条件的商品"_s + a + u"11&\">"_s
            + u"class=\"J_SearchAsync next\""_s
        << int(Outcome::NextPage) << QStringList{u"11"_s} << 4 << 0;
    // The id is the digits after "?id=", whatever the shop puts after them.
    QTest::newRow("an id without \"&\" does not run into the next link")
        << 0
        << newTop.arg(1).arg(3) + a + u"11\">T恤</a>"_s + a + u"12#x\">"_s + a + u"13&y\">"_s
            + u"<form id=\"J_Pagination\">"_s
        << int(Outcome::Finished) << QStringList{u"11"_s, u"12"_s, u"13"_s} << 1 << 0;
    // The "&spm=…" tail after the digits is dropped.
    QTest::newRow("an id followed by \"&spm\" before its quote")
        << 3 << newTop.arg(1).arg(2) + b + u"11&spm=a1z10\">"_s + b + u"12\">"_s + u"<form id=\"J_Pagination\">"_s
        << int(Outcome::Finished) << QStringList{u"11"_s, u"12"_s} << 1 << 0;
    // Link "11" is kept. The empty link and "x12" are skipped and counted, making 2. "13 and no
    // quote" still gives 13. The count comes from "(共 41 个宝贝)".
    QTest::newRow("old style: links without digits are skipped and counted")
        << 1
        << u"<span>显示：</span>(共 41 个宝贝)"_s + a + u"11\">"_s + a + u"\">"_s + a + u"x12\">"_s + a
            + u"13 and no quote<div class=\"page-bottom\">"_s
        << int(Outcome::NextPage) << QStringList{u"11"_s, u"13"_s} << 3 << 2;
    // The repeated item is listed once. Its total of 2 fits one page, so reading finishes.
    QTest::newRow("old style: the same item twice")
        << 1
        << u"<span>显示：</span>(共 2 个宝贝)"_s + a + u"11\">"_s + a + u"11\">"_s + u"<div class=\"page-bottom\">"_s
        << int(Outcome::Finished) << QStringList{u"11"_s} << 1 << 0;
}

void TestShopSearch::testPageReaderEdges()
{
    QFETCH(int, type);
    QFETCH(QString, page);
    QFETCH(int, outcome);
    QFETCH(QStringList, ids);
    QFETCH(int, pageCount);
    QFETCH(int, skipped);
    Storefront::PageReader reader(
        ShopType(type), Storefront::itemLinksOf(ShopType(type), u"http://i/item.htm"_s, u"http://m/item.htm"_s));
    QStringList addresses;
    // The third argument is a callback. Here it ignores what it is given.
    QCOMPARE(int(reader.read(page, addresses, [](const QString&) {})), outcome);
    QStringList expected;
    for (const QString& id : ids)
        expected << u"http://i/item.htm?id="_s + id;
    QCOMPARE(addresses, expected);
    QCOMPARE(reader.skippedLinks(), skipped);
    // pageCount is checked only when a page was read.
    if (outcome != int(Storefront::PageReader::Outcome::NoResults))
        QCOMPARE(reader.pageCount(), pageCount);
    // After the first page, the next page is 2.
    if (outcome == int(Storefront::PageReader::Outcome::NextPage))
        QCOMPARE(reader.nextPage(), 2);
}

QTEST_MAIN(TestShopSearch)
#include "tst_shopsearch.moc"
