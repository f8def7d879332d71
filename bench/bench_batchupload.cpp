// The stock upload of 2,000 changed SKUs over 100 items against the marketplace simulator, every answer
// 50 ms late to stand in for the network: one call a SKU (the baseline) against one call an item (the batch
// path, 按宝贝批量上传库存), in interleaved pairs. Goal: at most 200 calls and at most 1/10 of the single
// path's time. The job's own pause between calls is scaled down as in the tests (Timing 0.05), so the
// figures are about the calls, not the pause.
//
// bench_batchupload [PAIRS]   (default 1: a pair takes about two minutes)

#include "BenchStore.h"
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "operations/StockUploadJob.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TargetRows.h"
#include "support/TestContext.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetColumns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
constexpr int Items = 100;
constexpr int SkusPerItem = 20;
constexpr int AnswerDelayMs = 50;
constexpr qint64 FirstItem = 8100000000;
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;

qint64 skuIdOf(int item, int sku)
{
    return 1000000 + item * 100 + sku;
}

QByteArray catalogue()
{
    QJsonArray items;
    for (int i = 0; i < Items; ++i) {
        QJsonArray skus;
        for (int k = 0; k < SkusPerItem; ++k) {
            skus.append(QJsonObject{{u"sku_id"_s, skuIdOf(i, k)},
                                    {u"properties"_s, u"1:%1"_s.arg(k)},
                                    {u"quantity"_s, 5},
                                    {u"price"_s, u"9.00"_s}});
        }
        items.append(QJsonObject{{u"num_iid"_s, FirstItem + i},
                                 {u"title"_s, u"宝贝%1"_s.arg(i)},
                                 {u"price"_s, u"9.00"_s},
                                 {u"skus"_s, skus}});
    }
    const QJsonArray sessions{QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, QJsonArray{QJsonObject{{u"nick"_s, Shop}, {u"items"_s, items}}}},
                                     {u"sessions"_s, sessions}})
        .toJson();
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1;
    fakemarket::FakeMarket market;
    QString error;
    if (!market.loadCatalogueJson(catalogue(), &error) || !market.listen()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()), 0.05);
    if (!test.isOpen())
        return 1;
    AppContext& ctx = test.ctx();
    test.useTestApp();
    ctx.app().UserNick = Shop;
    ctx.app().SessionKey = Session;
    ctx.syncPlan().setRunning(true); // no question, no messages
    const Params& params = ctx.store().params();
    params.EnsureParam(ParamNo::BatchStockUpload, u"0"_s, QString());
    ComparisonSelectors selectors(ctx);
    selectors.load();
    ReportListModel list(TargetColumns::targetList(), {true, true});

    int calls = 0;
    const auto upload = [&](bool batch) {
        // Every SKU differs from its source again: the shop back at 5, each row set to 5 + 1..3.
        for (int i = 0; i < Items; ++i) {
            for (fakemarket::Sku& sku : market.catalogue().findItem(FirstItem + i)->skus)
                sku.quantity = 5;
        }
        SqlUtil::exec(test.db(), u"DELETE FROM TB_Object"_s);
        list.clear();
        for (int i = 0; i < Items; ++i) {
            for (int k = 0; k < SkusPerItem; ++k) {
                addTargetRow(test.db(), list,
                             {Shop, FirstItem + i, QString::number(skuIdOf(i, k)), 5, 6 + (i + k) % 3, {}});
            }
        }
        params.storeParam(ParamNo::BatchStockUpload, batch ? u"1"_s : u"0"_s);
        market.clearLog();
        market.failNext(1000000, fakemarket::Fault::of(fakemarket::Fault::Late, AnswerDelayMs));
        StockUploadJob job(ctx, list, selectors);
        QEventLoop loop;
        QObject::connect(&job, &TopJob::completed, &loop, &QEventLoop::quit);
        QObject::connect(&job, &TopJob::halted, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        if (!job.UploadClick())
            return -1.0;
        loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        calls = int(market.requests().size());
        market.failNext(0, fakemarket::Fault());
        return ms;
    };
    int singleCalls = 0;
    int batchCalls = 0;
    const PairedTimes times = pairedMedian(
        pairs,
        [&] {
            const double ms = upload(false);
            singleCalls = calls;
            return ms;
        },
        [&] {
            const double ms = upload(true);
            batchCalls = calls;
            return ms;
        });
    const bool met = batchCalls <= 200 && times.ratio <= 0.1;
    std::printf("stock upload of %d changed SKUs over %d items, answers %d ms late (%d pair%s):\n", Items * SkusPerItem,
                Items, AnswerDelayMs, pairs, pairs == 1 ? "" : "s");
    std::printf("  one call a SKU:  %5d calls, %.1f s\n", singleCalls, times.baselineMs / 1000);
    std::printf("  one call an item: %4d calls, %.1f s\n", batchCalls, times.subjectMs / 1000);
    std::printf("  time ratio %.3f (goal <= 0.100, calls <= 200): %s\n", times.ratio, met ? "met" : "NOT MET");
    printTableLine(
        {"batch upload", u"one call an item (%1 calls) against one a SKU (%2 calls)"_s.arg(batchCalls).arg(singleCalls),
         Items * SkusPerItem, times.baselineMs, times.subjectMs, times.ratio, u"<= 0.100, <= 200 calls"_s, met});
    return met ? 0 : 2;
}
