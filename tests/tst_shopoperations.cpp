// The jobs that change the own shop, against the marketplace simulator: the stock upload (full and
// incremental, its progress, its stop on an error, the lost answers of an increment), the price update and
// listing and delisting.
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "common/SyncPlanState.h"
#include "operations/ListingJob.h"
#include "operations/PriceUpdateJob.h"
#include "operations/StockUploadJob.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/JobRun.h"
#include "support/TargetRows.h"
#include "support/TestContext.h"
#include "target/ComparisonSelectors.h"
#include "target/HeldRows.h"
#include "target/TargetColumns.h"
#include "target/TargetRow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The account nick used both as the simulator shop's nick in catalogue() and as the app's UserNick
// in init(); every Row defaults its account to it.
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
// The catalogue lists this session with short_authorization set, so the price tests switch
// SessionKey to it, while testPriceNeedsShortAuthorization keeps the regular session and expects
// the price call to be refused.
const QString ShortSession = u"6100lf00000000000005"_s;
// Stored as TargetUpdateTime in init() so a test can tell a failed upload, which must leave this
// value, from a finished one, which writes its start time.
const QString OldTime = u"2026/01/01 00:00:00"_s;
// An item with three SKUs and one without.
constexpr qint64 SkuItem = 8000000001;
// Has no SKUs but a num of 25, so its upload request carries no sku_id and its quantity is the
// item's num.
constexpr qint64 PlainItem = 8000000002;
// An item with 25 SKUs (1001-1025, 10 each): more than one batch call takes.
constexpr qint64 BigItem = 8000000003;
// One call per row; BatchMethod below carries several SKUs of one item in one call, and is used
// only once setBatchUpload(true) has run.
const QString UploadMethod = u"taobao.item.quantity.update"_s;
const QString BatchMethod = u"taobao.skus.quantity.update"_s;

// Builds the JSON that init() loads into the simulator before it listens: one shop with three
// items and two sessions for the same nick.
QByteArray catalogue()
{
    // Helper for one SKU object; properties such as "1:1" are what the price requests later echo
    // back as the properties parameter.
    const auto sku = [](qint64 id, const QString& properties, int quantity, const QString& price) {
        return QJsonObject{
            {u"sku_id"_s, id}, {u"properties"_s, properties}, {u"quantity"_s, quantity}, {u"price"_s, price}};
    };
    // SkuItem's SKUs hold 4, 2 and 3, and 903 alone is priced 55.00, which testItemPrice_data
    // relies on when it overrides prices per row.
    const QJsonArray items{QJsonObject{{u"num_iid"_s, SkuItem},
                                       {u"title"_s, u"纯棉T恤"_s},
                                       {u"outer_id"_s, u"T1"_s},
                                       {u"price"_s, u"55.00"_s},
                                       {u"approve_status"_s, u"instock"_s},
                                       {u"skus"_s,
                                        QJsonArray{sku(901, u"1:1"_s, 4, u"59.00"_s), sku(902, u"1:2"_s, 2, u"59.00"_s),
                                                   sku(903, u"1:3"_s, 3, u"55.00"_s)}}},
                           QJsonObject{{u"num_iid"_s, PlainItem},
                                       {u"title"_s, u"马克杯"_s},
                                       {u"outer_id"_s, u"B1"_s},
                                       {u"num"_s, 25},
                                       {u"price"_s, u"12.50"_s}},
                           QJsonObject{{u"num_iid"_s, BigItem},
                                       {u"title"_s, u"袜子"_s},
                                       {u"outer_id"_s, u"S1"_s},
                                       {u"price"_s, u"5.00"_s},
                                       {u"skus"_s, [&] {
                                            // The 25 SKUs get ids 1001 to 1025 and properties
                                            // "1:1" to "1:25", each holding 10.
                                            QJsonArray skus;
                                            for (int i = 1; i <= 25; ++i)
                                                skus.append(sku(1000 + i, u"1:%1"_s.arg(i), 10, u"5.00"_s));
                                            return skus;
                                        }()}}};
    // Two sessions for the same nick: the first is plain, the second is marked
    // short_authorization.
    const QJsonArray sessions{
        QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}},
        QJsonObject{{u"session"_s, ShortSession}, {u"nick"_s, Shop}, {u"short_authorization"_s, true}}};
    // The top level holds a single shop under the nick Shop, so every item above belongs to that
    // account.
    return QJsonDocument(QJsonObject{{u"shops"_s, QJsonArray{QJsonObject{{u"nick"_s, Shop}, {u"items"_s, items}}}},
                                     {u"sessions"_s, sessions}})
        .toJson();
}

// An error response of the gateway.
fakemarket::Fault refusal(const QString& subCode, const QString& subMsg)
{
    // Code 15 with a fixed message; the jobs' failure prompts show msg, subCode and subMsg joined
    // by commas, as testErrorResponseStopsTheUpload checks.
    fakemarket::Fault fault;
    fault.code = u"15"_s;
    fault.msg = u"Remote service error"_s;
    fault.subCode = subCode;
    fault.subMsg = subMsg;
    return fault;
}

// A target row as the list and the store hold it.
struct Row
{
    // Fields are in the order the tests' brace initialisers use: numIid, skuId, properties,
    // quantity, sourceQuantity, price, sourcePrice, checked, account; a test that sets checked
    // must also spell out both prices.
    qint64 numIid = SkuItem;
    QString skuId; // empty: the item itself
    // The SKU's property string, sent back by the price update as its properties parameter.
    QString properties;
    // The target's quantity as the list, the store and (where the test sets it) the shop hold it
    // before the upload.
    int quantity = 0;
    // What the upload sends: the full quantity in mode 0, the increment in mode 1.
    int sourceQuantity = 0;
    QString price = u"59"_s;
    QString sourcePrice = u"59"_s;
    // Unchecked rows are left out of uploads and price and listing runs.
    bool checked = true;
    QString account = Shop;
};
} // namespace

class TestShopOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testUploadRequest_data();
    void testUploadRequest();
    void testUploadProgressAndCompletion();
    void testRowCheckedDuringUploadIsPickedUp();
    void testErrorResponseStopsTheUpload();
    void testUploadFromSyncPlanAsksNothing();
    void testLostAnswer_data();
    void testLostAnswer();
    void testBatchUploadRequests_data();
    void testBatchUploadRequests();
    void testBatchRefusedGoesSkuBySku();
    void testZeroIncrementNotSent();
    void testTargetSkuListedTwice_data();
    void testTargetSkuListedTwice();
    void testBatchLostAnswer_data();
    void testBatchLostAnswer();
    void testItemPrice_data();
    void testItemPrice();
    void testPriceNeedsShortAuthorization();
    void testPriceRowUncheckedBeforeItLeaves_data();
    void testPriceRowUncheckedBeforeItLeaves();
    void testListingOneRequestPerItemAndAccount();
    void testDelisting();

private:
    // Writes the row into the store and the list through addTargetRow and returns its index in the
    // list, which the tests use with m_list->row().
    int add(const Row& row);
    void setStockMode(int mode);
    void setBatchUpload(bool on);
    QList<fakemarket::LoggedRequest> requests(const QString& method) const;
    int shopQuantity(qint64 numIid, const QString& skuId) const;
    QVariant value(const QString& sql, const QVariantList& values = {}) const;

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<ReportListModel> m_list;
    std::unique_ptr<ComparisonSelectors> m_selectors;
};

// Runs before each test function, so every test gets a fresh simulator, context, list and
// selectors.
void TestShopOperations::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    // The catalogue must be loaded before listen(), so the first request already sees the three
    // items.
    QVERIFY2(m_market->loadCatalogueJson(catalogue(), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), 0.01);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_ctx->app().UserNick = Shop;
    m_ctx->app().SessionKey = Session;
    // Every test starts with the old time stored, see OldTime.
    m_ctx->store().params().SetParam(ParamNo::TargetUpdateTime, OldTime);
    m_list = std::make_unique<ReportListModel>(TargetColumns::targetList(), ReportListModel::Options{true, true});
    m_selectors = std::make_unique<ComparisonSelectors>(*m_ctx);
    // Full-quantity mode by default; the incremental tests call setStockMode(1) themselves.
    setStockMode(0);
}

// Tears down in reverse order: the selectors and the list go before the context that the selectors
// were built on, and the simulator goes last.
void TestShopOperations::cleanup()
{
    m_selectors.reset();
    m_list.reset();
    m_test.reset();
    m_market.reset();
}

// Passes the Row's fields in addTargetRow's order and leaves its title at its default.
int TestShopOperations::add(const Row& row)
{
    return addTargetRow(m_test->db(), *m_list,
                        {row.account, row.numIid, row.skuId, row.quantity, row.sourceQuantity, row.properties,
                         row.price, row.sourcePrice, row.checked});
}

// The parameter is written first and the selectors reloaded after, since they read the mode from
// the store; the QCOMPARE fails the test if the reload did not take the new mode.
void TestShopOperations::setStockMode(int mode)
{
    m_ctx->store().params().SetParam(ParamNo::StockMode, QString::number(mode));
    m_selectors->load();
    QCOMPARE(m_selectors->stockMode(), mode);
}

// EnsureParam creates the parameter with "0" if the store lacks it, then storeParam writes the
// wanted value over it.
void TestShopOperations::setBatchUpload(bool on)
{
    const Params& params = m_ctx->store().params();
    params.EnsureParam(ParamNo::BatchStockUpload, u"0"_s, QString());
    params.storeParam(ParamNo::BatchStockUpload, on ? u"1"_s : u"0"_s);
}

// Keeps the simulator's log order, so tests can compare the nth call of one method.
QList<fakemarket::LoggedRequest> TestShopOperations::requests(const QString& method) const
{
    QList<fakemarket::LoggedRequest> found;
    for (const fakemarket::LoggedRequest& request : m_market->requests()) {
        if (request.method == method)
            found << request;
    }
    return found;
}

// Reads the simulator's catalogue, not the list or the store, so it shows what the shop really
// holds.
int TestShopOperations::shopQuantity(qint64 numIid, const QString& skuId) const
{
    return m_market->catalogue().quantityOf(numIid, skuId);
}

// Returns the first column of the first row the query yields.
QVariant TestShopOperations::value(const QString& sql, const QVariantList& values) const
{
    return SqlUtil::scalar(m_test->db(), sql, values);
}

// Worked rows: full mode sends the target quantity (SKU 901: 4 becomes 7) and keeps bCheck 1,
// incremental sends the difference (4 + 3 = 7, or 4 - 3 = 1) and clears bCheck to 0.
void TestShopOperations::testUploadRequest_data()
{
    QTest::addColumn<QString>("skuId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("before"); // the target's quantity, in the list, the store and the shop
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("bCheck");
    QTest::newRow("item without SKU, full: no sku_id") << QString() << 0 << 25 << 30 << 30 << 1;
    QTest::newRow("SKU, full: bCheck kept") << u"901"_s << 0 << 4 << 7 << 7 << 1;
    QTest::newRow("SKU, incremental") << u"901"_s << 1 << 4 << 3 << 7 << 0;
    QTest::newRow("SKU, incremental, negative") << u"901"_s << 1 << 4 << -3 << 1 << 0;
}

void TestShopOperations::testUploadRequest()
{
    QFETCH(QString, skuId);
    QFETCH(int, mode);
    QFETCH(int, before);
    QFETCH(int, sent);
    QFETCH(int, after);
    QFETCH(int, bCheck);
    setStockMode(mode);
    // An empty SKU id selects the item without SKUs, whose shop quantity 25 is what the first data
    // row uses as "before".
    const qint64 numIid = skuId.isEmpty() ? PlainItem : SkuItem;
    // Brace order of Row: numIid, skuId, properties, quantity, sourceQuantity.
    const int row = add({numIid, skuId, QString(), before, sent});
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    // Answers the job's confirmation question with yes.
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    const QList<fakemarket::LoggedRequest> sentRequests = requests(UploadMethod);
    QCOMPARE(sentRequests.size(), 1);
    const QMap<QString, QString>& params = sentRequests.first().params;
    QCOMPARE(params.value(u"num_iid"_s), QString::number(numIid));
    QCOMPARE(params.value(u"quantity"_s), QString::number(sent));
    // The type parameter is the stock mode plus one: 1 for a full quantity, 2 for an increment.
    QCOMPARE(params.value(u"type"_s), QString::number(mode + 1));
    QCOMPARE(params.contains(u"sku_id"_s), !skuId.isEmpty());
    QCOMPARE(shopQuantity(numIid, skuId), after);
    QCOMPARE(m_list->row(row).cells.at(TargetRow::Quantity), QString::number(after));
    // The list row is unchecked after a successful upload in both modes; only the stored bCheck
    // differs.
    QVERIFY(!m_list->row(row).checked);
    QCOMPARE(value(u"SELECT num FROM TB_Object WHERE Uniqid = ?"_s, {m_list->row(row).key}).toInt(), after);
    QCOMPARE(value(u"SELECT bCheck FROM TB_Object WHERE Uniqid = ?"_s, {m_list->row(row).key}).toInt(), bCheck);
}

// Three checked SKU rows and one unchecked plain-item row, so only three requests go out and
// progress steps by thirds: 0%, 33% after one row, 67% after two, then the done caption.
void TestShopOperations::testUploadProgressAndCompletion()
{
    add({SkuItem, u"901"_s, QString(), 4, 5});
    add({SkuItem, u"902"_s, QString(), 2, 1});
    add({SkuItem, u"903"_s, QString(), 3, 6});
    add({PlainItem, QString(), QString(), 25, 20, u"12.5"_s, u"12.5"_s, false});
    QStringList captions;
    BusyPanel& panel = m_ctx->targetBusy();
    // Records each new caption while the panel is visible, skipping repeats, so the list shows the
    // order of distinct captions.
    connect(&panel, &BusyPanel::changed, this, [&] {
        if (panel.isVisible() && (captions.isEmpty() || captions.last() != panel.caption()))
            captions << panel.caption();
    });
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy handed(&job, &TopJob::handedToSyncPlan);
    m_test->prompt().queue(true);
    // Taken before the click; the clock is then moved on 90 seconds inside the start lambda, so a
    // stored time equal to this one proves the start, not the end, is written.
    const QString start = m_test->clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    QVERIFY(runToEnd(job, [&] {
        const bool started = job.UploadClick();
        // The stored time is the start's, not the end's.
        m_test->clock().advanceSecs(90);
        return started;
    }));

    // The shop is read before the first row goes.
    QCOMPARE(captions,
             (QStringList{u"店铺:LeafShop小店\r\n正在上传最新库存...(0%)"_s, u"正在上传最新库存数量到目标店铺...(0%)"_s,
                          u"正在上传最新库存数量到目标店铺...(33%)"_s, u"正在上传最新库存数量到目标店铺...(67%)"_s,
                          u"上传完成."_s}));
    QVERIFY(!panel.isVisible());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否要上传更新目标店铺的宝贝库存数量?"_s});
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetUpdateTime), start);
    QCOMPARE(requests(UploadMethod).size(), 3);
    // A user's click is no step of the sync plan, so nothing is handed to it.
    QVERIFY(handed.isEmpty());
}

// Checks the third row every time progress is shown; the test expects it to be sent too, yet
// progress to count only the two rows checked at the start: 0%, 50%, 100%.
void TestShopOperations::testRowCheckedDuringUploadIsPickedUp()
{
    add({SkuItem, u"901"_s, QString(), 4, 5});
    add({SkuItem, u"902"_s, QString(), 2, 1});
    const int late = add({SkuItem, u"903"_s, QString(), 3, 6, u"59"_s, u"59"_s, false});
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QStringList progress;
    connect(&job, &TopJob::progressShown, this, [&](const QString& caption) {
        progress << caption;
        // Repeating setChecked on every progress caption only checks the same row again.
        m_list->setChecked({late}, true);
    });
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    QCOMPARE(requests(UploadMethod).size(), 3);
    // Shop 903 holds 6, the row's source quantity, so the late row was sent.
    QCOMPARE(shopQuantity(SkuItem, u"903"_s), 6);
    // Counted against the two rows checked at the start.
    QCOMPARE(progress,
             (QStringList{u"正在上传最新库存数量到目标店铺...(0%)"_s, u"正在上传最新库存数量到目标店铺...(50%)"_s,
                          u"正在上传最新库存数量到目标店铺...(100%)"_s}));
}

// The second upload call is refused: the run stops there, only the first row is uploaded and
// unchecked, the other two stay checked.
void TestShopOperations::testErrorResponseStopsTheUpload()
{
    const int first = add({SkuItem, u"901"_s, QString(), 4, 5});
    const int second = add({SkuItem, u"902"_s, QString(), 2, 1});
    const int third = add({SkuItem, u"903"_s, QString(), 3, 6});
    // Makes the second call of this method answer with the refusal; the first goes through.
    m_market->failCall(UploadMethod, 2, refusal(u"isv.x"_s, u"不可修改"_s));
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    QCOMPARE(m_test->prompt().last().text, u"上传库存失败.\r\n错误原因: Remote service error,isv.x,不可修改"_s);
    QCOMPARE(requests(UploadMethod).size(), 2);
    QVERIFY(!m_list->row(first).checked);
    QVERIFY(m_list->row(second).checked);
    QVERIFY(m_list->row(third).checked);
    // In store order the first row now holds 5 and the other two keep 2 and 3.
    QCOMPARE(value(u"SELECT group_concat(num) FROM (SELECT num FROM TB_Object ORDER BY Uniqid)"_s).toString(),
             u"5,2,3"_s);
    // A stopped upload leaves the last update time as it was.
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetUpdateTime), OldTime);
    QVERIFY(!m_ctx->targetBusy().isVisible());
}

void TestShopOperations::testUploadFromSyncPlanAsksNothing()
{
    // With the plan running, an upload started with the plan's origin asks nothing and reports an
    // empty list by signal instead of a prompt.
    m_ctx->syncPlan().setRunning(true);
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy nothing(&job, &StockUploadJob::nothingToUpload);
    QSignalSpy handed(&job, &TopJob::handedToSyncPlan);
    // Nothing is checked yet, so the plan's click returns false and emits nothingToUpload once.
    QVERIFY(!job.UploadClick(WorkCoordinator::Origin::Plan));
    QCOMPARE(nothing.size(), 1);
    // The user's click with nothing checked is answered all the same.
    QVERIFY(!job.UploadClick());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"目标店铺没有勾选要更新新库存的宝贝."_s});
    m_test->prompt().clear();

    const int row = add({SkuItem, u"901"_s, QString(), 4, 5});
    // Now one row is checked: the plan's upload runs without question or warning and hands its end
    // to the plan once.
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(WorkCoordinator::Origin::Plan); }));
    QCOMPARE(handed.size(), 1);
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 5);
    // Neither the warning nor the question.
    QVERIFY(m_test->prompt().entries().isEmpty());

    // The user's own upload meanwhile is no step of the plan: its end does not move the plan on.
    m_list->setChecked({row}, true);
    // The shop's SKU 901 is set back to 2 so the user's upload has something to change; it sets it
    // to 5 again while the handed count stays at one.
    m_market->catalogue().findItem(SkuItem)->skus.first().quantity = 2;
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 5);
    QCOMPARE(handed.size(), 1);
}

// Worked cases: incremental 4 + 3 = 7; dropped with one sold meanwhile, 4 - 1 = 3 then + 3 = 6;
// applied with three sold, 4 + 3 - 3 = 4 equals the quantity before, so the outcome cannot be told
// and the row is held.
void TestShopOperations::testLostAnswer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("soldMeanwhile");
    QTest::addColumn<int>("updatesSent");
    QTest::addColumn<int>("shopAfter");
    QTest::addColumn<bool>("uploaded");
    QTest::addColumn<QString>("journal"); // the states of the send journal's entries, in order
    // When false, the test does not call shopStampsChanges, and even a simple drop of an increment
    // is held back as unknown.
    QTest::addColumn<bool>("stamps"); // the shop has been seen to stamp its items' changes
    using fakemarket::Fault;
    // The shop holds 4; the row adds 3 (incremental) or sets 7 (full). After the failure the shop is read.
    QTest::newRow("increment applied, answer lost: counted, not sent again")
        << 1 << int(Fault::ApplyThenDrop) << false << 1 << 7 << true << u"applied"_s << true;
    QTest::newRow("increment lost before the shop: sent again")
        << 1 << int(Fault::Drop) << false << 2 << 7 << true << u"lost,applied"_s << true;
    QTest::newRow("increment lost, one sold meanwhile: the item unchanged, sent again")
        << 1 << int(Fault::Drop) << true << 2 << 6 << true << u"lost,applied"_s << true;
    QTest::newRow("increment applied, three sold meanwhile: held back, the user told")
        << 1 << int(Fault::ApplyThenDrop) << true << 1 << 4 << false << u"unknown"_s << true;
    QTest::newRow("before the shop's stamps are known: a lost increment held back")
        << 1 << int(Fault::Drop) << false << 1 << 4 << false << u"unknown"_s << false;
    QTest::newRow("full quantity applied, answer lost: counted, not sent again")
        << 0 << int(Fault::ApplyThenDrop) << false << 1 << 7 << true << u"applied"_s << false;
    QTest::newRow("full quantity lost: sent again")
        << 0 << int(Fault::Drop) << false << 2 << 7 << true << u"lost,applied"_s << false;
}

void TestShopOperations::testLostAnswer()
{
    QFETCH(int, mode);
    QFETCH(int, fault);
    QFETCH(bool, soldMeanwhile);
    QFETCH(int, updatesSent);
    QFETCH(int, shopAfter);
    QFETCH(bool, uploaded);
    QFETCH(QString, journal);
    QFETCH(bool, stamps);
    setStockMode(mode);
    if (stamps)
        m_test->shopStampsChanges();
    // The row's source quantity is the increment 3 in incremental mode and the full 7 otherwise.
    const int row = add({SkuItem, u"901"_s, QString(), 4, mode == 1 ? 3 : 7});
    fakemarket::Fault lost;
    lost.kind = fakemarket::Fault::Kind(fault);
    m_market->failCall(UploadMethod, 1, lost);
    if (soldMeanwhile) {
        // Sold while the request was on its way: one when it never arrives, three (as many as it added) when
        // it does.
        const int sold = fault == int(fakemarket::Fault::Drop) ? 1 : 3;
        // The connection lives as long as this context object; deleting it after the first upload
        // request lets the sale happen once and not again on a resent request.
        QObject* once = new QObject(this);
        connect(m_market.get(), &fakemarket::FakeMarket::requestReceived, once,
                [this, sold, once](const fakemarket::LoggedRequest& request) {
                    if (request.method != UploadMethod)
                        return;
                    m_market->catalogue().findItem(SkuItem)->skus[0].quantity -= sold;
                    once->deleteLater();
                });
    }
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    // Never a second request on the wire behind the job's back.
    QCOMPARE(requests(UploadMethod).size(), updatesSent);
    // Read right before the row went, and once more after the failure.
    QCOMPARE(requests(u"taobao.items.list.get"_s).size(), 2);
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), shopAfter);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(m_list->row(row).checked, !uploaded);
    // A held row keeps the quantity it had before, 4, in the store.
    QCOMPARE(value(u"SELECT num FROM TB_Object"_s).toInt(), uploaded ? shopAfter : 4);
    QCOMPARE(value(u"SELECT group_concat(State) FROM (SELECT State FROM _SendJournal ORDER BY Uniqid)"_s).toString(),
             journal);
    if (!uploaded) {
        QTRY_VERIFY(!m_test->prompt().entries().isEmpty() && m_test->prompt().last().icon == Prompt::Icon::Warning);
        const QString message = m_test->prompt().last().text;
        // The warning must name the item, the SKU and the three numbers: before 4, intended 7, and
        // what the shop holds now.
        QVERIFY2(message.contains(QString::number(SkuItem)) && message.contains(u"SKU 901"_s)
                     && message.contains(u"上传前 4, 应为 7, 店铺当前 "_s + QString::number(shopAfter)),
                 qPrintable(message));
        // The row shows why it stays.
        QVERIFY(m_list->row(row).note.startsWith(u"上次上传未能确认是否已在店铺生效"_s));
    }
}

// Worked rows: in full mode one call sets three SKUs with type 1; incrementally 2 - 5 clamps to 0
// as the simulator answers; an item without SKUs still takes the single call; 25 SKUs of one item
// go as 20 and then 5.
void TestShopOperations::testBatchUploadRequests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows"); // "num_iid/sku_id:before:sent" (the shop holds "before")
    QTest::addColumn<QStringList>("batchCalls"); // "num_iid|skuid_quantities|type"
    QTest::addColumn<int>("singleCalls");
    QTest::addColumn<QStringList>("after"); // each row's quantity afterwards, in the list, the store and the shop
    // Prefix "num_iid/" for rows of the SKU item; the plain item's prefix is followed by an empty
    // SKU id.
    const QString sku = QString::number(SkuItem) + u'/';
    const QString plain = QString::number(PlainItem) + u'/';
    QTest::newRow("full: an item's SKUs in one call")
        << 0 << QStringList{sku + u"901:4:7"_s, sku + u"902:2:5"_s, sku + u"903:3:1"_s}
        << QStringList{QString::number(SkuItem) + u"|901:7;902:5;903:1|1"_s} << 0
        << QStringList{u"7"_s, u"5"_s, u"1"_s};
    QTest::newRow("incremental: a decrease beyond the stock leaves 0, as the shop answers")
        << 1 << QStringList{sku + u"901:4:3"_s, sku + u"902:2:-5"_s}
        << QStringList{QString::number(SkuItem) + u"|901:3;902:-5|2"_s} << 0 << QStringList{u"7"_s, u"0"_s};
    QTest::newRow("an item without SKUs keeps the single call")
        << 0 << QStringList{plain + u":25:30"_s, sku + u"902:2:6"_s}
        << QStringList{QString::number(SkuItem) + u"|902:6|1"_s} << 1 << QStringList{u"30"_s, u"6"_s};
    // Each of the 25 rows starts at 100 in the shop and is sent its own index, so SKU 1000 + i
    // ends at i.
    QStringList big;
    QStringList firstCall;
    QStringList bigAfter;
    for (int i = 1; i <= 25; ++i) {
        big << QString::number(BigItem) + u"/%1:100:%2"_s.arg(1000 + i).arg(i);
        if (i <= 20)
            firstCall << u"%1:%2"_s.arg(1000 + i).arg(i);
        bigAfter << QString::number(i);
    }
    QTest::newRow("25 SKUs of one item: 20, then 5")
        << 0 << big
        << QStringList{QString::number(BigItem) + u'|' + firstCall.join(u';') + u"|1"_s,
                       QString::number(BigItem) + u"|1021:21;1022:22;1023:23;1024:24;1025:25|1"_s}
        << 0 << bigAfter;
}

// For each described row the shop is first set to the row's "before" quantity, so list, store and
// shop agree before the upload.
void TestShopOperations::testBatchUploadRequests()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, batchCalls);
    QFETCH(int, singleCalls);
    QFETCH(QStringList, after);
    setStockMode(mode);
    setBatchUpload(true);
    struct Added
    {
        int row;
        qint64 numIid;
        QString skuId;
    };
    QList<Added> added;
    for (const QString& described : rows) {
        // Section 0 is "num_iid/sku_id", split into the item id and a SKU id that is empty for the
        // plain item.
        const QStringList item = described.section(u':', 0, 0).split(u'/');
        const int before = described.section(u':', 1, 1).toInt();
        const qint64 numIid = item.at(0).toLongLong();
        fakemarket::Item* shopItem = m_market->catalogue().findItem(numIid);
        for (fakemarket::Sku& s : shopItem->skus) {
            if (QString::number(s.skuId) == item.at(1))
                s.quantity = before;
        }
        // Only an item without SKUs takes the quantity on num; for the others the matching SKU was
        // set in the loop above.
        if (shopItem->skus.isEmpty())
            shopItem->num = before;
        added.append(
            {add({numIid, item.at(1), QString(), before, described.section(u':', 2, 2).toInt()}), numIid, item.at(1)});
    }
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));
    QCOMPARE(completed.size(), 1);

    // Rebuilds each batch call as num_iid|skuid_quantities|type, in the order sent, to compare
    // with the data.
    QStringList sent;
    for (const fakemarket::LoggedRequest& request : requests(BatchMethod)) {
        sent << request.params.value(u"num_iid"_s) + u'|' + request.params.value(u"skuid_quantities"_s) + u'|'
                + request.params.value(u"type"_s);
    }
    QCOMPARE(sent, batchCalls);
    QCOMPARE(requests(UploadMethod).size(), singleCalls);
    for (int i = 0; i < added.size(); ++i) {
        const ListRow& row = m_list->row(added.at(i).row);
        QCOMPARE(row.cells.at(TargetRow::Quantity), after.at(i));
        QVERIFY(!row.checked);
        QCOMPARE(value(u"SELECT num FROM TB_Object WHERE Uniqid = ?"_s, {row.key}).toString(), after.at(i));
        QCOMPARE(QString::number(shopQuantity(added.at(i).numIid, added.at(i).skuId)), after.at(i));
    }
    // One journal entry a SKU, each settled.
    QCOMPARE(value(u"SELECT COUNT(*) FROM _SendJournal WHERE State = 'applied'"_s).toInt(), added.size());
    QCOMPARE(value(u"SELECT COUNT(*) FROM _SendJournal"_s).toInt(), added.size());
}

// 903 is gone from the shop before the run, so the batch carries only 901 and 902; once the batch
// is refused they go one by one, 902 is refused alone, the plain item goes on its own.
void TestShopOperations::testBatchRefusedGoesSkuBySku()
{
    setBatchUpload(true);
    const int first = add({SkuItem, u"901"_s, QString(), 4, 5});
    const int second = add({SkuItem, u"902"_s, QString(), 2, 1});
    // A SKU the shop no longer has is not sent at all.
    const int gone = add({SkuItem, u"903"_s, QString(), 3, 6});
    // SkuItem's SKUs are listed 901, 902, 903, so this removes 903.
    m_market->catalogue().findItem(SkuItem)->skus.removeLast();
    const int plain = add({PlainItem, QString(), QString(), 25, 20});
    // The shop refuses the batch for one bad SKU, and then that SKU alone.
    m_market->failCall(BatchMethod, 1, refusal(u"isv.x"_s, u"不可修改"_s));
    // The single calls are 901, 902 and the plain item, so the second one, 902, is refused.
    m_market->failCall(UploadMethod, 2, refusal(u"isv.sku-error"_s, u"SKU错误"_s));
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    // The run goes on with the item's SKUs one by one and with the other items.
    QCOMPARE(completed.size(), 1);
    QCOMPARE(requests(BatchMethod).size(), 1);
    QCOMPARE(requests(BatchMethod).first().params.value(u"skuid_quantities"_s), u"901:5;902:1"_s);
    QCOMPARE(requests(UploadMethod).size(), 3);
    QVERIFY(!m_list->row(first).checked);
    QVERIFY(m_list->row(second).checked);
    QVERIFY(m_list->row(gone).checked);
    QVERIFY(!m_list->row(plain).checked);
    QVERIFY(!m_list->row(second).note.isEmpty());
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 5);
    QCOMPARE(shopQuantity(SkuItem, u"902"_s), 2);
    QCOMPARE(shopQuantity(PlainItem, QString()), 20);
    // Two entries for the refused batch, then 901 applied, 902 refused and the plain item applied;
    // 903 is never sent and has no entry.
    QCOMPARE(value(u"SELECT group_concat(State) FROM (SELECT State FROM _SendJournal ORDER BY Uniqid)"_s).toString(),
             u"refused,refused,applied,refused,applied"_s);
    // Told once, at the end, which SKUs stayed behind and why.
    QTRY_COMPARE(m_test->prompt().entries().size(), 2);
    const QString message = m_test->prompt().last().text;
    QVERIFY2(message.startsWith(u"以下 2 个SKU本次未上传:"_s) && message.contains(u"SKU 902: 店铺拒绝上传"_s)
                 && message.contains(u"SKU 903: 店铺中已没有此宝贝或SKU"_s),
             qPrintable(message));
}

// Incremental: 901 adds 0 and needs no call but is still unchecked with 4 kept; 902 goes 2 + 1 =
// 3.
void TestShopOperations::testZeroIncrementNotSent()
{
    // Adding nothing changes nothing: the row has had its increment without a call.
    setStockMode(1);
    const int zero = add({SkuItem, u"901"_s, QString(), 4, 0});
    const int one = add({SkuItem, u"902"_s, QString(), 2, 1});
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));
    QCOMPARE(requests(UploadMethod).size(), 1);
    QCOMPARE(requests(UploadMethod).first().params.value(u"sku_id"_s), u"902"_s);
    QVERIFY(!m_list->row(zero).checked);
    QVERIFY(!m_list->row(one).checked);
    QCOMPARE(
        value(u"SELECT group_concat(num || '/' || bCheck) FROM (SELECT * FROM TB_Object ORDER BY Uniqid)"_s).toString(),
        u"4/0,3/0"_s);
}

// Full mode sends the first row's 3; incrementally one increment of 3 gives 4 + 3 = 7, never 4 + 3
// + 5.
void TestShopOperations::testTargetSkuListedTwice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("shopAfter");
    QTest::newRow("full: the first row's quantity") << 0 << 3;
    QTest::newRow("incremental: one increment") << 1 << 7;
}

void TestShopOperations::testTargetSkuListedTwice()
{
    // SKU 901 (4 in the shop) paired with two source rows: listed twice, sent once, for the first row.
    QFETCH(int, mode);
    QFETCH(int, shopAfter);
    setStockMode(mode);
    const int first = add({SkuItem, u"901"_s, QString(), 4, 3});
    // The twin is a copy of the first row with a source quantity of 5, appended as row 1 of the
    // fresh list.
    QList<ListRow> rows = m_list->rows();
    ListRow twin = rows.at(first);
    twin.cells[TargetRow::SourceQuantity] = u"5"_s;
    rows.append(twin);
    m_list->setRows(rows);
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    QCOMPARE(requests(UploadMethod).size(), 1);
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), shopAfter);
    QVERIFY(!m_list->row(first).checked);
    QVERIFY(!m_list->row(1).checked);
    // The twin is unchecked and carries the duplicate note, which the closing summary repeats.
    QCOMPARE(m_list->row(1).note, HeldRows::duplicateNote());
    QTRY_VERIFY(m_test->prompt().last().text.startsWith(u"以下 1 个SKU本次未上传:"_s));
    QVERIFY(m_test->prompt().last().text.contains(HeldRows::duplicateNote()));
}

void TestShopOperations::testBatchLostAnswer_data()
{
    using fakemarket::Fault;
    QTest::addColumn<Fault>("fault");
    QTest::newRow("the answer lost") << Fault::of(Fault::ApplyThenDrop);
    QTest::newRow("a platform error after the change")
        << Fault::appliedThenError(u"15"_s, u"Remote service error"_s, u"isp.top-remote-connection-timeout"_s);
    QTest::newRow("the answer lists one SKU of two") << Fault::someSkus(1);
}

// Incremental 901 goes 4 + 3 = 7 and 902 goes 2 + 1 = 3; each fault lets the simulator apply the
// call but not confirm every SKU.
void TestShopOperations::testBatchLostAnswer()
{
    // The shop applies the call and does not say so for every SKU: the reading settles each SKU the answer
    // leaves out, nothing is sent again, no increment is applied twice.
    QFETCH(fakemarket::Fault, fault);
    setStockMode(1);
    setBatchUpload(true);
    const int first = add({SkuItem, u"901"_s, QString(), 4, 3});
    const int second = add({SkuItem, u"902"_s, QString(), 2, 1});
    m_market->failCall(BatchMethod, 1, fault);
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    QCOMPARE(completed.size(), 1);
    QCOMPARE(requests(BatchMethod).size(), 1);
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 7);
    QCOMPARE(shopQuantity(SkuItem, u"902"_s), 3);
    // Each SKU has taken exactly one update, so the reading after the fault did not lead to a
    // resend.
    QCOMPARE(m_market->quantityUpdatesApplied(SkuItem, u"901"_s), 1);
    QCOMPARE(m_market->quantityUpdatesApplied(SkuItem, u"902"_s), 1);
    QVERIFY(!m_list->row(first).checked);
    QVERIFY(!m_list->row(second).checked);
    QCOMPARE(value(u"SELECT group_concat(num) FROM (SELECT num FROM TB_Object ORDER BY Uniqid)"_s).toString(),
             u"7,3"_s);
    QCOMPARE(value(u"SELECT group_concat(State) FROM (SELECT State FROM _SendJournal ORDER BY Uniqid)"_s).toString(),
             u"applied,applied"_s);
}

// Only SKU 901's row is checked and all rows' source price is 57; the cases vary which SKUs hold
// stock and at which current price.
void TestShopOperations::testItemPrice_data()
{
    QTest::addColumn<QList<int>>("quantities"); // of SKUs 901 (the row), 902 and 903
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("itemPrice"); // "-": none sent
    // Only 901 has stock, so no item price is sent.
    QTest::newRow("fewer than two SKUs in stock")
        << QList<int>{4, 0, 0} << QStringList{u"59"_s, u"59"_s, u"55"_s} << u"-"_s;
    // 901 and 902 hold stock at 59, 903 at 55: the expected item price stays 59.
    QTest::newRow("two of three at the current price")
        << QList<int>{4, 3, 2} << QStringList{u"59"_s, u"59"_s, u"55"_s} << u"59"_s;
    // 901 alone is at 59, the others at 55: the expected item price is the new 57.
    QTest::newRow("only this row at its price")
        << QList<int>{4, 3, 2} << QStringList{u"59"_s, u"55"_s, u"55"_s} << u"57"_s;
    // 901 has no stock: the expected item price is 57 though 902 is at 59.
    QTest::newRow("rows without stock never count")
        << QList<int>{0, 3, 2} << QStringList{u"59"_s, u"59"_s, u"55"_s} << u"57"_s;
}

void TestShopOperations::testItemPrice()
{
    QFETCH(QList<int>, quantities);
    QFETCH(QStringList, prices);
    QFETCH(QString, itemPrice);
    // The price update needs the session the catalogue marks as short authorization.
    m_ctx->app().SessionKey = ShortSession;
    for (int s = 0; s < 3; ++s) {
        // Properties "1:1" to "1:3" match the catalogue's SKUs, so the request names 901 by its
        // properties.
        add({SkuItem, QString::number(901 + s), u"1:%1"_s.arg(s + 1), quantities.at(s), 0, prices.at(s), u"57"_s,
             s == 0});
    }
    PriceUpdateJob job(*m_ctx, *m_list);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.start(); }));

    const QList<fakemarket::LoggedRequest> sent = requests(u"taobao.item.sku.price.update"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().params.value(u"properties"_s), u"1:1"_s);
    QCOMPARE(sent.first().params.value(u"price"_s), u"57"_s);
    // "-" is the fallback when the request has no item_price parameter.
    QCOMPARE(sent.first().params.value(u"item_price"_s, u"-"_s), itemPrice);
}

// With the regular session the simulator refuses the price change; the job tells the user to get a
// short authorization and the row stays checked.
void TestShopOperations::testPriceNeedsShortAuthorization()
{
    const int row = add({PlainItem, QString(), QString(), 25, 0, u"12.5"_s, u"13"_s});
    PriceUpdateJob job(*m_ctx, *m_list);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.start(); }));

    const QList<fakemarket::LoggedRequest> sent = requests(u"taobao.item.price.update"_s);
    QCOMPARE(sent.size(), 1);
    // filter() keeps keys that contain "price", so this proves no item_price was sent with the
    // plain item.
    QCOMPARE(QStringList(sent.first().params.keys()).filter(u"price"_s), QStringList{u"price"_s});
    const QString message = m_test->prompt().last().text;
    QVERIFY2(message.startsWith(u"商品更新价格失败,更改价格需要淘宝进行短授权，请重新获取短授权.\r\n错误原因: "
                                u"Insufficient session permissions,"_s),
             qPrintable(message));
    QVERIFY(m_list->row(row).checked);
}

// The first row failing stops the run before the second leaves, so both stay checked; the second
// failing shows that a row is unchecked as it leaves.
void TestShopOperations::testPriceRowUncheckedBeforeItLeaves_data()
{
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<bool>("firstChecked");
    QTest::addColumn<bool>("secondChecked");
    QTest::newRow("the first row fails: it stays checked") << 1 << true << true;
    QTest::newRow("the second row fails: it was unchecked as it left") << 2 << false << false;
}

void TestShopOperations::testPriceRowUncheckedBeforeItLeaves()
{
    QFETCH(int, failingCall);
    QFETCH(bool, firstChecked);
    QFETCH(bool, secondChecked);
    m_ctx->app().SessionKey = ShortSession;
    const int first = add({PlainItem, QString(), QString(), 25, 0, u"12.5"_s, u"13"_s});
    const int second = add({PlainItem, QString(), QString(), 25, 0, u"12.5"_s, u"14"_s});
    m_market->failCall(u"taobao.item.price.update"_s, failingCall, refusal(u"isv.x"_s, u"x"_s));
    PriceUpdateJob job(*m_ctx, *m_list);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.start(); }));

    QCOMPARE(m_test->prompt().last().text, u"商品更新价格失败.\r\n错误原因: Remote service error,isv.x,x"_s);
    QCOMPARE(m_list->row(first).checked, firstChecked);
    QCOMPARE(m_list->row(second).checked, secondChecked);
    // The first row's price cell shows its new 13 only after its call succeeded.
    QCOMPARE(m_list->row(first).cells.at(TargetRow::Price), failingCall == 1 ? u"12.5"_s : u"13"_s);
}

// Three checked SKU rows holding 4, 3 and 2, a store row of the same item with 5 that the list
// does not hold, and the plain item under two accounts.
void TestShopOperations::testListingOneRequestPerItemAndAccount()
{
    // Three checked SKU rows of one item, and a row of it that the list does not show.
    for (int s = 0; s < 3; ++s)
        add({SkuItem, QString::number(901 + s), QString(), 4 - s});
    // Inserted straight into the store, so it is counted in the item's num but never shown in the
    // list.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Object (UserID, num_iid, num) VALUES (?, ?, 5)"_s,
                  {Shop, QString::number(SkuItem)});
    // An item with no stock, checked under two accounts: one request for each.
    add({PlainItem, QString(), QString(), 0, 0});
    // The same plain item under a second account needs a request of its own.
    add({PlainItem, QString(), QString(), 0, 0, u"59"_s, u"59"_s, true, u"小号"_s});
    ListingJob job(*m_ctx, *m_list, ListingJob::Kind::Listing);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.start(); }));

    QCOMPARE(m_test->prompt().texts().first(), u"是否要对目标店铺的勾选的宝贝执行商品上架?"_s);
    const QList<fakemarket::LoggedRequest> sent = requests(u"taobao.item.update.listing"_s);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).params.value(u"num_iid"_s), QString::number(SkuItem));
    // 4 + 3 + 2 from the list plus the hidden row's 5 gives 14.
    QCOMPARE(sent.at(0).params.value(u"num"_s), u"14"_s);
    QCOMPARE(sent.at(1).params.value(u"num_iid"_s), QString::number(PlainItem));
    QCOMPARE(sent.at(1).params.value(u"num"_s), u"0"_s);
    QCOMPARE(sent.at(2).params.value(u"num_iid"_s), QString::number(PlainItem));
    for (int r = 0; r < 3; ++r) {
        QVERIFY(!m_list->row(r).checked);
        QCOMPARE(m_list->row(r).cells.at(TargetRow::Status), u"销售中"_s);
    }
    // All four store rows of the item, the hidden one included, are marked on sale.
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_Object WHERE num_iid = ? AND approve_status = 'onsale'"_s,
                   {QString::number(SkuItem)})
                 .toInt(),
             4);
    QCOMPARE(m_market->catalogue().findItem(SkuItem)->approveStatus, u"onsale"_s);
}

// The store row is first set on sale so that delisting has something to change.
void TestShopOperations::testDelisting()
{
    const int row = add({PlainItem, QString(), QString(), 25, 0});
    SqlUtil::exec(m_test->db(), u"UPDATE TB_Object SET approve_status = 'onsale'"_s);
    ListingJob job(*m_ctx, *m_list, ListingJob::Kind::Delisting);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.start(); }));

    const QList<fakemarket::LoggedRequest> sent = requests(u"taobao.item.update.delisting"_s);
    QCOMPARE(sent.size(), 1);
    // Delisting sends no num, unlike listing.
    QVERIFY(!sent.first().params.contains(u"num"_s));
    QCOMPARE(value(u"SELECT approve_status FROM TB_Object"_s).toString(), u"instock"_s);
    QCOMPARE(m_list->row(row).cells.at(TargetRow::Status), u"已下架"_s);
    QCOMPARE(m_market->catalogue().findItem(PlainItem)->approveStatus, u"instock"_s);
    // The mock clock is not moved in this test, so its current time is what the delisting stores.
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetUpdateTime),
             m_test->clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s));
}

QTEST_MAIN(TestShopOperations)
#include "tst_shopoperations.moc"
