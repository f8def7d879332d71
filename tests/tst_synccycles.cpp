// Whole synchronisation cycles against the marketplace simulator: the source shops' stock moves, the
// source is downloaded, the target list compared, the stock uploaded, with transport faults on the way - and
// the own shop sells all the while: after its list was made, and while the faulted request is on its way
// (nothing, one, or as many as the request adds). After every cycle the own shop's stock must be what the
// quantity formula makes of the source's (full mode), or what it was plus the formula's increment, exactly
// once, less what it sold (incremental mode).
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "operations/StockUploadJob.h"
#include "source/SourceDownloadJob.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MarketStock.h"
#include "support/TestContext.h"
#include "target/Comparison.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetColumns.h"
#include "target/TargetDownloadJobs.h"
#include "target/TargetListLoad.h"
#include "target/TargetRow.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString UploadMethod = u"taobao.item.quantity.update"_s;
constexpr int Cycles = 20;
// The sample's source items and the own shop's mirrors of them (same codes, same SKU codes).
const QList<qint64> SourceItems{5200000001, 5200000008, 5200000002};
const QList<qint64> TargetItems{5300000001, 5300000002, 5300000003};

// The formula the list applies: twice the source, plus one.
int formula(int source)
{
    return 2 * source + 1;
}
} // namespace

class TestSyncCycles : public QObject
{
    Q_OBJECT

private slots:
    void testCycles_data();
    void testCycles();

private:
    bool finished(TopJob& job, const std::function<bool()>& start);
};

bool TestSyncCycles::finished(TopJob& job, const std::function<bool()>& start)
{
    QSignalSpy completed(&job, &TopJob::completed);
    QSignalSpy halted(&job, &TopJob::halted);
    if (!start())
        return false;
    if (!QTest::qWaitFor([&] { return !completed.isEmpty() || !halted.isEmpty(); }, 30000))
        return false;
    return !completed.isEmpty();
}

void TestSyncCycles::testCycles_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("batch"); // an item's SKUs in one call
    QTest::addColumn<quint32>("seed");
    QTest::newRow("full") << 0 << false << 7u;
    QTest::newRow("incremental") << 1 << false << 11u;
    QTest::newRow("full, batch") << 0 << true << 13u;
    QTest::newRow("incremental, batch") << 1 << true << 17u;
}

void TestSyncCycles::testCycles()
{
    QFETCH(int, mode);
    QFETCH(bool, batch);
    QFETCH(quint32, seed);
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()), 0.002);
    QVERIFY(test.isOpen());
    test.shopStampsChanges();
    AppContext& ctx = test.ctx();
    test.useTestApp();
    ctx.app().UserNick = Shop;
    ctx.app().SessionKey = Session;
    ctx.store().params().SetParam(ParamNo::StockMode, QString::number(mode));
    ctx.store().params().EnsureParam(ParamNo::BatchStockUpload, batch ? u"1"_s : u"0"_s, QString());
    ComparisonSelectors selectors(ctx);
    selectors.load();
    for (int i = 0; i < SourceItems.size(); ++i) {
        SqlUtil::exec(test.db(),
                      u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 1, ?), (1, 1, 1, ?)"_s,
                      {QString::number(SourceItems.at(i)), QString::number(TargetItems.at(i))});
    }

    ReportListModel list(TargetColumns::targetList(), {true, true});
    SourceDownloadJob sourceDownload(ctx);
    TargetDownloadByListJob targetDownload(ctx);
    StockUploadJob upload(ctx, list, selectors);
    TargetListLoad load(ctx);
    Comparison::Options options;
    options.account = Shop;
    options.incremental = mode == 1;
    options.mode = Comparison::ViewMode::StockDifferences;
    options.quantity = QuantityFormula{true, u"2"_s, u"1"_s, false};

    QRandomGenerator random(seed);
    int batchCalls = 0;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The source shops sell and restock.
        for (qint64 id : SourceItems) {
            fakemarket::Item* item = market.catalogue().findItem(id);
            for (fakemarket::Sku& sku : item->skus)
                sku.quantity = random.bounded(0, 10);
            item->num = item->skus.isEmpty() ? random.bounded(0, 10) : item->skuQuantityTotal();
        }
        market.clearLog();
        // A transport fault on one of the uploads, and now and then on the source download.
        const QList<fakemarket::Fault::Kind> kinds{fakemarket::Fault::Drop, fakemarket::Fault::ApplyThenDrop};
        fakemarket::Fault fault;
        fault.kind = kinds.at(random.bounded(2));
        const QString faultedMethod = batch ? u"taobao.skus.quantity.update"_s : UploadMethod;
        const int faultedCall = 1 + int(random.bounded(batch ? 2 : 3));
        int updatesSeen = 0;
        market.failCall(faultedMethod, faultedCall, fault);
        if (random.bounded(3) == 0) {
            fault.kind = fakemarket::Fault::Drop;
            market.failCall(u"taobao.items.list.get"_s, 1, fault);
        }

        QVERIFY2(finished(sourceDownload, [&] { return sourceDownload.start(); }),
                 qPrintable(u"cycle %1"_s.arg(cycle)));
        if (cycle == 0 || mode == 1) {
            // The own shop's rows; increments are uploaded once per target download.
            test.prompt().queue(true);
            QVERIFY(finished(targetDownload, [&] { return targetDownload.DownloadByList(); }));
        }
        QSignalSpy loaded(&load, &TargetListLoad::finished);
        load.start(options);
        QVERIFY(loaded.wait());
        list.setRows(loaded.first().first().value<QList<ListRow>>());

        // The own shop sells after its list was made: the list's quantities are behind the shop's.
        for (qint64 id : TargetItems) {
            fakemarket::Item* item = market.catalogue().findItem(id);
            for (fakemarket::Sku& sku : item->skus)
                sku.quantity = std::max(0, sku.quantity - int(random.bounded(2)));
            if (item->skus.isEmpty())
                item->num = std::max(0, item->num - int(random.bounded(2)));
            else
                item->num = item->skuQuantityTotal();
        }
        const QMap<QString, int> before = stockByCode(market.catalogue(), TargetItems);
        QMap<QString, int> expected = before;
        const QMap<QString, int> source = stockByCode(market.catalogue(), SourceItems);
        // Only the listed rows are sent: a row the list showed equal and that sold since stays as it is.
        for (const ListRow& row : list.rows()) {
            const QString& skuCode = row.cells.at(TargetRow::OuterIdSku);
            const QString code = skuCode.isEmpty() ? row.cells.at(TargetRow::OuterId) : skuCode;
            if (!row.checked)
                continue;
            if (mode == 0)
                expected[code] = formula(source.value(code));
            else
                expected[code] += formula(source.value(code));
        }
        // And while the faulted request is on its way: nothing, one, or as many as the request adds.
        const int saleKind = int(random.bounded(3));
        QObject saleScope;
        connect(&market, &fakemarket::FakeMarket::requestReceived, &saleScope,
                [&](const fakemarket::LoggedRequest& request) {
                    if (request.method != faultedMethod || ++updatesSeen != faultedCall)
                        return;
                    const QString skuId = batch ? request.params.value(u"skuid_quantities"_s).section(u':', 0, 0)
                                                : request.params.value(u"sku_id"_s);
                    fakemarket::Item* item = market.catalogue().findItem(request.params.value(u"num_iid"_s).toLongLong());
                    int* stock = &item->num;
                    QString code = item->outerId;
                    for (fakemarket::Sku& sku : item->skus) {
                        if (QString::number(sku.skuId) == skuId) {
                            stock = &sku.quantity;
                            code = sku.outerId;
                        }
                    }
                    const int adds = batch ? request.params.value(u"skuid_quantities"_s).section(u';', 0, 0)
                                                 .section(u':', 1, 1)
                                                 .toInt()
                                           : request.params.value(u"quantity"_s).toInt();
                    const int sold = std::min(*stock, saleKind == 0 ? 0 : saleKind == 1 ? 1 : std::max(adds, 0));
                    *stock -= sold;
                    if (!item->skus.isEmpty())
                        item->num = item->skuQuantityTotal();
                    if (mode == 1)
                        expected[code] -= sold;
                });
        if (!list.rows().isEmpty()) {
            test.prompt().queue(true);
            QVERIFY(finished(upload, [&] { return upload.UploadClick(); }));
        }

        QCOMPARE(stockByCode(market.catalogue(), TargetItems), expected);
        for (const fakemarket::LoggedRequest& request : market.requests())
            batchCalls += request.method == u"taobao.skus.quantity.update"_s ? 1 : 0;
        test.prompt().clear();
    }
    QCOMPARE(batchCalls > 0, batch);
}

QTEST_MAIN(TestSyncCycles)
#include "tst_synccycles.moc"
