// The on-sale download of the item-list window against the marketplace simulator: pages of 200, the
// current account's target items replaced in every group, the first checked group, the captions, and the
// download's ends (error response, transport failure, the start checks).
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "source/OnsaleDownloadJob.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString Method = u"taobao.items.onsale.get"_s;
const QString Question = u"是否下载当前店铺销售中列表?\r\n(提示:下载时,将清除已下载的列表)"_s;
const QString Done = u"完成\"下载当前店铺销售中列表\",请确认."_s;
constexpr qint64 FirstId = 5300000001;

// The own shop with `onSale` items on sale and two in the warehouse.
QByteArray catalogue(int onSale)
{
    QJsonArray items;
    for (int i = 0; i < onSale + 2; ++i) {
        items.append(QJsonObject{{u"num_iid"_s, FirstId + i},
                                 {u"title"_s, u"在售宝贝 %1"_s.arg(i + 1)},
                                 {u"outer_id"_s, u"K%1"_s.arg(i + 1)},
                                 {u"num"_s, 2},
                                 {u"price"_s, u"8.00"_s},
                                 {u"approve_status"_s, i < onSale ? u"onsale"_s : u"instock"_s}});
    }
    const QJsonArray shops{QJsonObject{{u"nick"_s, Shop}, {u"items"_s, items}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}, {u"sessions"_s, sessions}}).toJson();
}
} // namespace

class TestOnsaleDownload : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void testPages_data();
    void testPages();
    void testDownloadEndsEarly_data();
    void testDownloadEndsEarly();
    void testStartChecks_data();
    void testStartChecks();

private:
    void setUp(int onSale);
    qint64 addGroup(const QString& name);
    int rows(const QString& where, const QVariantList& values = {}) const;
    bool finished();

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<BusyPanel> m_busy;
    std::unique_ptr<OnsaleDownloadJob> m_job;
    qint64 m_first = 0;
    qint64 m_second = 0;
};

void TestOnsaleDownload::setUp(int onSale)
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(catalogue(onSale), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()));
    QVERIFY(m_test->isOpen());
    m_test->useTestApp();
    m_test->ctx().app().UserNick = Shop;
    m_test->ctx().app().SessionKey = Session;
    m_busy = std::make_unique<BusyPanel>(u"读取数据中..."_s, false);
    m_job = std::make_unique<OnsaleDownloadJob>(m_test->ctx(), *m_busy);

    m_first = addGroup(u"甲"_s);
    m_second = addGroup(u"乙"_s);
    // The account's old items in both groups, another account's item, and a source item of the same nick.
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_URL (Tag, uGroup, nick, num_iid) VALUES (1, ?, ?, '1'), (1, ?, ?, '2'), "
                  u"(1, ?, '别家店', '3'), (0, ?, ?, '4')"_s,
                  {m_first, Shop, m_second, Shop, m_first, m_first, Shop});
}

void TestOnsaleDownload::cleanup()
{
    m_job.reset();
    m_busy.reset();
    m_test.reset();
    m_market.reset();
}

qint64 TestOnsaleDownload::addGroup(const QString& name)
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Groups (GroupName, Tag) VALUES (?, 1)"_s, {name});
    return SqlUtil::scalar(m_test->db(), u"SELECT MAX(Uniqid) FROM TB_Groups"_s).toLongLong();
}

int TestOnsaleDownload::rows(const QString& where, const QVariantList& values) const
{
    return SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_URL WHERE "_s + where, values).toInt();
}

bool TestOnsaleDownload::finished()
{
    return QTest::qWaitFor([&] { return !m_job->isRunning(); }, 30000);
}

void TestOnsaleDownload::testPages_data()
{
    QTest::addColumn<int>("onSale");
    QTest::addColumn<int>("requests");
    QTest::newRow("450 items: 200, 200, 50") << 450 << 3;
    QTest::newRow("exactly 200 on the last page: one more page") << 400 << 3;
    QTest::newRow("fewer than a page") << 7 << 1;
}

void TestOnsaleDownload::testPages()
{
    QFETCH(int, onSale);
    QFETCH(int, requests);
    setUp(onSale);
    QStringList captions;
    connect(m_busy.get(), &BusyPanel::changed, this, [&] {
        if (captions.value(captions.size() - 1) != m_busy->caption())
            captions << m_busy->caption();
    });
    QSignalSpy completed(m_job.get(), &TopJob::completed);
    m_test->prompt().queue(true);

    // Both groups are checked: the first one takes the items.
    QVERIFY(m_job->DownloadOnsale({u"乙"_s, u"甲"_s}));
    QVERIFY(finished());

    QCOMPARE(completed.size(), 1);
    QCOMPARE(m_market->requests().size(), requests);
    for (const fakemarket::LoggedRequest& request : m_market->requests()) {
        QCOMPARE(request.method, Method);
        QCOMPARE(request.params.value(u"page_size"_s), u"200"_s);
        QCOMPARE(request.params.value(u"session"_s), Session);
    }
    QCOMPARE(m_market->requests().last().params.value(u"page_no"_s), QString::number(requests));
    const QString total = QString::number(onSale);
    QCOMPARE(captions.last(), u"正在下载当前店铺销售中列表...("_s + total + u'/' + total + u')');
    QCOMPARE(m_test->prompt().texts(), (QStringList{Question, Done}));
    QVERIFY(!m_busy->isVisible());

    QCOMPARE(rows(u"Tag = 1 AND nick = ?"_s, {Shop}), onSale);
    QCOMPARE(rows(u"Tag = 1 AND uGroup = ? AND nick = ?"_s, {m_second, Shop}), onSale);
    QCOMPARE(rows(u"num_iid IN ('1', '2')"_s), 0);
    QCOMPARE(rows(u"num_iid IN ('3', '4')"_s), 2);
    const QString firstId = QString::number(FirstId);
    QCOMPARE(
        SqlUtil::scalar(m_test->db(),
                        u"SELECT approve_status || '|' || outer_id || '|' || title || '|' || detail_url FROM TB_URL "
                        u"WHERE num_iid = ?"_s,
                        {firstId})
            .toString(),
        u"onsale|K1|在售宝贝 1|"_s + m_market->baseUrl() + u"/item.htm?id="_s + firstId);
}

void TestOnsaleDownload::testDownloadEndsEarly_data()
{
    QTest::addColumn<int>("failedPage");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    using fakemarket::Fault;
    const QString failed = u"下载失败.\r\n错误原因: Remote service error,isp.remote-service-error,服务暂不可用"_s;
    QTest::newRow("error response on page 2") << 2 << int(Fault::ErrorResponse) << failed;
    QTest::newRow("error response on page 1") << 1 << int(Fault::ErrorResponse) << failed;
    QTest::newRow("transport failure on page 2") << 2 << int(Fault::Http500) << u"网络通讯错误,请稍候重试."_s;
}

void TestOnsaleDownload::testDownloadEndsEarly()
{
    QFETCH(int, failedPage);
    QFETCH(int, fault);
    QFETCH(QString, message);
    setUp(450);
    fakemarket::Fault failure;
    failure.kind = fakemarket::Fault::Kind(fault);
    failure.code = u"15"_s;
    failure.msg = u"Remote service error"_s;
    failure.subCode = u"isp.remote-service-error"_s;
    failure.subMsg = u"服务暂不可用"_s;
    m_market->failCall(Method, failedPage, failure);
    QSignalSpy halted(m_job.get(), &TopJob::halted);
    m_test->prompt().queue(true);

    QVERIFY(m_job->DownloadOnsale({u"甲"_s}));
    QVERIFY(finished());

    QCOMPARE(halted.size(), 1);
    QCOMPARE(m_test->prompt().texts(), (QStringList{Question, message}));
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Error);
    QVERIFY(!m_busy->isVisible());
    QCOMPARE(m_market->requests().size(), failedPage);
    // The account's items stay as they were: none of a download that did not end is stored.
    QCOMPARE(rows(u"Tag = 1 AND nick = ?"_s, {Shop}), 2);
    QCOMPARE(rows(u"num_iid IN ('1', '2', '3', '4')"_s), 4);
}

void TestOnsaleDownload::testStartChecks_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no group checked")
        << QStringList() << false
        << QStringList{u"使用下载当前店铺销售中列表前,请先选择组.(如果选择多组,将以第一个组为准)"_s};
    QTest::newRow("answered No") << QStringList{u"甲"_s} << false << QStringList{Question};
}

void TestOnsaleDownload::testStartChecks()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, answer);
    QFETCH(QStringList, texts);
    setUp(3);
    if (!groups.isEmpty())
        m_test->prompt().queue(answer);
    QVERIFY(!m_job->DownloadOnsale(groups));
    QCOMPARE(m_test->prompt().texts(), texts);
    QVERIFY(m_market->requests().isEmpty());
    QCOMPARE(rows(u"Tag = 1 AND nick = ?"_s, {Shop}), 2);
}

QTEST_MAIN(TestOnsaleDownload)
#include "tst_onsaledownload.moc"
