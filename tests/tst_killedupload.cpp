// Incremental uploads killed at random moments: a child program (killed_upload_child) runs the upload
// against the simulator and is killed - the way power fails, without a word - then started again, until a
// run ends by itself. The own shop sells all the while, and the upload goes SKU by SKU or in batches. Whatever
// the moments, no increment is applied twice; one not applied is held as a doubt for the user, never dropped
// in silence; every SKU ends at its quantity plus what was applied less what it sold, no request is left
// unsettled and the store file is sound.
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
constexpr int MaxStarts = 40;

struct Sku
{
    qint64 numIid;
    QString skuId; // empty: the item itself
    int increment;
};

// LeafShop小店's items on sale: two with three SKUs each, one without SKUs.
const QList<Sku> Skus{
    {5300000001, u"3300000101"_s, 3}, {5300000001, u"3300000102"_s, 1}, {5300000001, u"3300000103"_s, 2},
    {5300000002, u"3300000201"_s, 5}, {5300000002, u"3300000202"_s, 1}, {5300000002, u"3300000203"_s, 4},
    {5300000003, QString(), 7},
};

QString code(const Sku& sku)
{
    return u"K-"_s + QString::number(sku.numIid) + u'-' + sku.skuId;
}
} // namespace

class TestKilledUpload : public QObject
{
    Q_OBJECT

private slots:
    void testKilledAtRandomMoments_data();
    void testKilledAtRandomMoments();
};

void TestKilledUpload::testKilledAtRandomMoments_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("batch");
    for (quint32 seed : {11u, 23u, 37u, 41u, 59u, 61u, 73u, 89u})
        QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed << (seed % 2 == 1 && seed > 40);
}

void TestKilledUpload::testKilledAtRandomMoments()
{
    QFETCH(quint32, seed);
    QFETCH(bool, batch);
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()));
    QVERIFY(test.isOpen());
    // The own shop as downloaded, each SKU paired by its SKU merchant code with a source row whose quantity
    // is the increment.
    QList<int> before;
    for (const Sku& sku : Skus) {
        before << market.catalogue().quantityOf(sku.numIid, sku.skuId);
        SqlUtil::exec(test.db(),
                      u"INSERT INTO TB_Object (UserID, title, num_iid, sku_id, outer_id_sku, num, bCheck) "
                      u"VALUES (?, 'T', ?, ?, ?, ?, 1)"_s,
                      {Shop, QString::number(sku.numIid), sku.skuId, code(sku), before.last()});
        SqlUtil::exec(test.db(), u"INSERT INTO TB_Source (title, outer_id_sku, num) VALUES ('S', ?, ?)"_s,
                      {code(sku), sku.increment});
    }
    const Params& params = test.ctx().store().params();
    params.storeParam(ParamNo::StockMode, u"1"_s);
    params.storeParam(ParamNo::Association, u"1"_s); // SKU商家编码
    params.EnsureParam(ParamNo::BatchStockUpload, u"0"_s, QString());
    params.storeParam(ParamNo::BatchStockUpload, batch ? u"1"_s : u"0"_s);
    test.shopStampsChanges();
    const QString dataFolder = test.temp().paths().appPath;
    test.close();

    QRandomGenerator random(seed);
    // The own shop sells one of a random SKU now and then, counted here.
    QList<int> sold(Skus.size(), 0);
    QTimer sales;
    QObject::connect(&sales, &QTimer::timeout, [&] {
        const int i = int(random.bounded(Skus.size()));
        fakemarket::Item* item = market.catalogue().findItem(Skus.at(i).numIid);
        int& stock = Skus.at(i).skuId.isEmpty() ? item->num : [&]() -> int& {
            for (fakemarket::Sku& sku : item->skus) {
                if (QString::number(sku.skuId) == Skus.at(i).skuId)
                    return sku.quantity;
            }
            return item->num;
        }();
        if (stock == 0)
            return;
        --stock;
        ++sold[i];
        if (!item->skus.isEmpty())
            item->num = item->skuQuantityTotal();
    });
    sales.start(40);
    int starts = 0;
    int kills = 0;
    bool ended = false;
    while (!ended && starts < MaxStarts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(KILLED_UPLOAD_CHILD), {dataFolder, market.baseUrl()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        ++starts;
        // The last starts are left to end by themselves.
        const int killAfterMs = starts < MaxStarts - 5 ? int(random.bounded(30, 600)) : 60000;
        const bool exited = QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, killAfterMs);
        if (exited) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            ended = true;
        } else {
            child.kill();
            QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
            ++kills;
        }
        // Whatever of a request reached the simulator before the kill is taken (or dropped) by it now.
        QTest::qWait(20);
    }
    sales.stop();
    QVERIFY2(ended, qPrintable(u"no run ended by itself in %1 starts"_s.arg(starts)));
    qInfo("seed %u: %d starts, %d kills", seed, starts, kills);

    // A last run finds nothing to upload: every row has left the upload.
    QVERIFY(test.reopen());
    for (qsizetype i = 0; i < Skus.size(); ++i) {
        const Sku& sku = Skus.at(i);
        const QString what = u"%1/%2"_s.arg(sku.numIid).arg(sku.skuId);
        const int applied = market.quantityUpdatesApplied(sku.numIid, sku.skuId);
        QVERIFY2(applied <= 1, qPrintable(what));
        QCOMPARE(market.catalogue().quantityOf(sku.numIid, sku.skuId), before.at(i) + applied * sku.increment - sold.at(i));
        // Not known to be applied: the row is held by a doubt the user resolves, or it went out once.
        const QString row = SqlUtil::scalar(test.db(), u"SELECT Uniqid || '/' || bCheck FROM TB_Object WHERE num_iid = ? AND sku_id = ?"_s,
                                            {QString::number(sku.numIid), sku.skuId})
                                .toString();
        const bool held = SqlUtil::scalar(test.db(), u"SELECT COUNT(*) FROM _SendJournal WHERE State = 'unknown' AND RowKey = ?"_s,
                                          {row.section(u'/', 0, 0)})
                              .toInt()
            > 0;
        QVERIFY2(held || applied == 1, qPrintable(what));
        QCOMPARE(row.section(u'/', 1), held ? u"1"_s : u"0"_s);
    }
    QCOMPARE(SqlUtil::scalar(test.db(), u"SELECT COUNT(*) FROM _SendJournal WHERE State = 'sent'"_s).toInt(), 0);
    QCOMPARE(SqlUtil::scalar(test.db(), u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

QTEST_MAIN(TestKilledUpload)
#include "tst_killedupload.moc"
