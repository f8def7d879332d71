// The two target downloads against the marketplace simulator: batches, the seller check, the codes, and
// the rows of the current account replaced only by a complete download.
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetDownloadJobs.h"
#include "target/TargetRowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Account = u"leafshop小店"_s; // the same seller, another letter case
const QString Session = u"6100lf00000000000004"_s;
const QString OldTime = u"2026/01/01 00:00:00"_s;
constexpr qint64 FirstId = 7000000001;

QString id(int index)
{
    return QString::number(FirstId + index);
}

// The own shop with `count` items (every third with two SKUs, codes "C1" … and SKU codes "C1-R", "C1-B"),
// and one item of another shop.
QByteArray catalogue(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject item{{u"num_iid"_s, FirstId + i},
                         {u"title"_s, u"宝贝 %1"_s.arg(i + 1)},
                         {u"outer_id"_s, u"C%1"_s.arg(i + 1)},
                         {u"num"_s, 5},
                         {u"price"_s, u"19.90"_s}};
        if (i % 3 == 0) {
            item[u"skus"_s]
                = QJsonArray{QJsonObject{{u"sku_id"_s, 800000 + 2 * i},
                                         {u"properties"_s, u"1627207:28320"_s},
                                         {u"properties_name"_s, u"1627207:28320:颜色分类:红色;20509:28315:尺码:XL"_s},
                                         {u"quantity"_s, 2},
                                         {u"outer_id"_s, u"C%1-R"_s.arg(i + 1)}},
                             QJsonObject{{u"sku_id"_s, 800001 + 2 * i},
                                         {u"properties"_s, u"1627207:28341"_s},
                                         {u"properties_name"_s, u"1627207:28341:颜色分类:黑色;20509:28315:尺码:XL"_s},
                                         {u"quantity"_s, 3},
                                         {u"outer_id"_s, u"C%1-B"_s.arg(i + 1)}}};
        }
        items.append(item);
    }
    const QJsonObject own{{u"nick"_s, Shop}, {u"items"_s, items}};
    const QJsonObject other{
        {u"nick"_s, u"别家店"_s},
        {u"items"_s,
         QJsonArray{
             QJsonObject{{u"num_iid"_s, qint64(7100000001)}, {u"title"_s, u"别家的"_s}, {u"price"_s, u"1.00"_s}}}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, QJsonArray{own, other}}, {u"sessions"_s, sessions}}).toJson();
}
} // namespace

class TestTargetDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testByListInBatchesOfTwenty();
    void testItemOfAnotherSellerStopsTheDownload();
    void testWithoutMainMerchantCodes();
    void testByCodeAsksForRepeatedCodes();
    void testByCodeRefusedWhileTargetListExists();

private:
    void addListRow(int tag, const QString& numIid, const QString& outerId = QString(),
                    const QString& outerId2 = QString());
    int targetRows(const QString& where = u"1"_s, const QVariantList& values = {});
    QVariant value(const QString& sql, const QVariantList& values = {});

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
};

void TestTargetDownload::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(catalogue(41), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()));
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_ctx->app().UserNick = Account;
    m_ctx->app().SessionKey = Session;
    m_ctx->store().params().SetParam(ParamNo::TargetUpdateTime, OldTime);
    m_ctx->store().params().EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s);
    // The last complete download of this account, and a row of another account.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Object (UserID, title) VALUES (?, 'old'), ('别人', 'other')"_s,
                  {Shop});
}

void TestTargetDownload::cleanup()
{
    m_test.reset();
    m_market.reset();
}

void TestTargetDownload::addListRow(int tag, const QString& numIid, const QString& outerId, const QString& outerId2)
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid, outer_id, outer_id2) VALUES (?, 1, 1, ?, ?, ?)"_s,
                  {tag, numIid, outerId, outerId2});
}

QVariant TestTargetDownload::value(const QString& sql, const QVariantList& values)
{
    return SqlUtil::scalar(m_test->db(), sql, values);
}

int TestTargetDownload::targetRows(const QString& where, const QVariantList& values)
{
    return value(u"SELECT COUNT(*) FROM TB_Object WHERE "_s + where, values).toInt();
}

void TestTargetDownload::testByListInBatchesOfTwenty()
{
    for (int i = 0; i < 41; ++i)
        addListRow(1, id(i));
    TargetDownloadByListJob job(*m_ctx);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(job.DownloadByList());
    QVERIFY(completed.wait(20000));

    const QList<fakemarket::LoggedRequest> requests = m_market->requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).params.value(u"num_iids"_s).count(u','), 19);
    QCOMPARE(requests.at(1).params.value(u"num_iids"_s).count(u','), 19);
    QCOMPARE(requests.at(2).params.value(u"num_iids"_s), id(40));
    QCOMPARE(requests.at(0).params.value(u"session"_s), Session);
    // 14 items with two SKUs, 27 without; the old rows are gone, the other account's stay.
    QCOMPARE(targetRows(u"UserID = ?"_s, {Account}), 14 * 2 + 27);
    QCOMPARE(targetRows(u"title = 'old'"_s), 0);
    QCOMPARE(targetRows(u"UserID = '别人'"_s), 1);
    QCOMPARE(targetRows(u"outer_id = 'C1' AND color = '红色' AND sku = '尺码:XL' AND num = 2"_s), 1);
    // What the run log counts: the account's items and SKUs.
    QCOMPARE(job.runCounts().items, 41);
    QCOMPARE(job.runCounts().skus, 14 * 2 + 27);
    // The item facts went back into the target list.
    QCOMPARE(value(u"SELECT title FROM TB_URL WHERE num_iid = ?"_s, {id(0)}).toString(), u"宝贝 1"_s);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetUpdateTime), u"2026/12/16 09:30:00"_s);
    QCOMPARE(m_test->prompt().texts(),
             (QStringList{u"是否 “使用[目标店铺配置]下载目标店铺宝贝列表”?"_s,
                          u"完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."_s}));
}

void TestTargetDownload::testItemOfAnotherSellerStopsTheDownload()
{
    addListRow(1, id(1));
    addListRow(1, u"7100000001"_s);
    TargetDownloadByListJob job(*m_ctx);
    QSignalSpy halted(&job, &TopJob::halted);
    m_test->prompt().queue(true);
    QVERIFY(job.DownloadByList());
    QVERIFY(halted.wait());
    QCOMPARE(m_test->prompt().last().text, TargetRowWriter::sellerMismatchWarning());
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);
    QVERIFY(!m_ctx->targetBusy().isVisible());
    // Nothing of the stopped download replaces the last complete one.
    QCOMPARE(targetRows(u"UserID = ?"_s, {Account}), 1);
    QCOMPARE(targetRows(u"title = 'old'"_s), 1);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetUpdateTime), OldTime);
}

void TestTargetDownload::testWithoutMainMerchantCodes()
{
    addListRow(1, id(0));
    addListRow(1, id(1), QString(), u" MY-2 "_s);
    addListRow(1, id(2), QString(), u"NULL"_s);
    TargetDownloadByListJob job(*m_ctx);
    job.setNoOuterId(true);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(job.DownloadByList());
    QVERIFY(completed.wait());
    QCOMPARE(targetRows(u"num_iid = ? AND outer_id = ''"_s, {id(0)}), 2);
    QCOMPARE(targetRows(u"num_iid = ? AND outer_id = 'MY-2'"_s, {id(1)}), 1);
    QCOMPARE(targetRows(u"num_iid = ? AND outer_id = ''"_s, {id(2)}), 1);
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL WHERE Tag = 1 AND outer_id <> ''"_s).toInt(), 0);
}

void TestTargetDownload::testByCodeAsksForRepeatedCodes()
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source (outer_id_sku) VALUES ('C1-R'), (' C1-R '), (''), ('C4-B')"_s);
    ComparisonSelectors selectors(*m_ctx);
    m_ctx->store().params().SetParam(ParamNo::Association, u"1"_s);
    selectors.load();
    TargetDownloadByCodeJob job(*m_ctx, selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(job.Download_InitData());
    QVERIFY(completed.wait());
    QStringList asked;
    for (const fakemarket::LoggedRequest& request : m_market->requests())
        asked << request.params.value(u"outer_id"_s);
    QCOMPARE(asked, (QStringList{u"C1-R"_s, u"C1-R"_s, u"C4-B"_s}));
    // Nothing in the shop has these main merchant codes: the answers hold no items.
    QCOMPARE(targetRows(u"UserID = ?"_s, {Account}), 0);
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否 “使用[源店铺配置]下载目标店铺宝贝列表”?"_s});
}

void TestTargetDownload::testByCodeRefusedWhileTargetListExists()
{
    addListRow(1, id(0));
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source (outer_id) VALUES ('C1')"_s);
    ComparisonSelectors selectors(*m_ctx);
    TargetDownloadByCodeJob job(*m_ctx, selectors);
    QVERIFY(!job.Download_InitData());
    QCOMPARE(m_test->prompt().texts(),
             QStringList{u"已存在配置目标下载源,请[使用目标店铺配置下载目标店铺宝贝列表]。"_s});
    QVERIFY(m_market->requests().isEmpty());
    QCOMPARE(targetRows(u"title = 'old'"_s), 1);
}

QTEST_GUILESS_MAIN(TestTargetDownload)
#include "tst_targetdownload.moc"
