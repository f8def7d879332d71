// The guard against mass changes of the plan's upload: when it holds, and what it counts in the store.
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "operations/UploadGuard.h"
#include "store/ParamNo.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"
#include "target/TargetRow.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"守卫小店"_s;

ListRow listRow(qint64 key, int quantity, int sourceQuantity)
{
    ListRow row;
    for (int c = 0; c < TargetRow::CellCount; ++c)
        row.cells << QString();
    row.cells[TargetRow::Quantity] = QString::number(quantity);
    row.cells[TargetRow::SourceQuantity] = QString::number(sourceQuantity);
    row.key = key;
    row.checked = true;
    return row;
}
} // namespace

class TestUploadGuard : public QObject
{
    Q_OBJECT

private slots:
    void testHolds_data();
    void testHolds();
    void testCountsTheWholeShop();
    void testThresholdSettings();
};

void TestUploadGuard::testHolds_data()
{
    QTest::addColumn<int>("paired");
    QTest::addColumn<int>("inStock");
    QTest::addColumn<int>("toZero");
    QTest::addColumn<int>("changing");
    QTest::addColumn<int>("zeroPercent");
    QTest::addColumn<int>("changePercent");
    QTest::addColumn<bool>("held");
    QTest::newRow("half of the stock to zero") << 100 << 20 << 10 << 10 << 50 << 0 << true;
    QTest::newRow("just under half") << 100 << 21 << 10 << 10 << 50 << 0 << false;
    QTest::newRow("a whole small shop to zero, but fewer than ten") << 9 << 9 << 9 << 9 << 50 << 0 << false;
    QTest::newRow("ten SKUs of a big shop") << 200000 << 150000 << 10 << 10 << 50 << 0 << false;
    QTest::newRow("a stock-take: everything to zero") << 200000 << 150000 << 150000 << 150000 << 50 << 0 << true;
    QTest::newRow("the guard off") << 100 << 20 << 20 << 20 << 0 << 0 << false;
    QTest::newRow("many changes, change guard off") << 100 << 100 << 0 << 90 << 50 << 0 << false;
    QTest::newRow("many changes, change guard at 80%") << 100 << 100 << 0 << 81 << 50 << 80 << true;
    QTest::newRow("exactly the change share") << 100 << 100 << 0 << 80 << 50 << 80 << false;
    QTest::newRow("nothing paired") << 0 << 0 << 0 << 0 << 50 << 80 << false;
}

void TestUploadGuard::testHolds()
{
    QFETCH(int, paired);
    QFETCH(int, inStock);
    QFETCH(int, toZero);
    QFETCH(int, changing);
    QFETCH(int, zeroPercent);
    QFETCH(int, changePercent);
    QFETCH(bool, held);
    UploadGuard::Thresholds thresholds;
    thresholds.zeroPercent = zeroPercent;
    thresholds.changePercent = changePercent;
    QCOMPARE(UploadGuard::holds({paired, inStock, toZero, changing}, thresholds), held);
}

void TestUploadGuard::testCountsTheWholeShop()
{
    // Four paired SKUs (three in stock), one unpaired SKU in stock, another account's SKU: the list to send
    // holds two rows, one of them twice (an association value that is not unique).
    TestContext test;
    QVERIFY(test.isOpen());
    const QSqlDatabase db = test.db();
    const auto target = [&](const QString& account, const QString& code, int num) {
        SqlUtil::exec(db, u"INSERT INTO TB_Object (UserID, outer_id, num, num_iid) VALUES (?, ?, ?, '1')"_s,
                      {account, code, num});
        return SqlUtil::scalar(db, u"SELECT MAX(Uniqid) FROM TB_Object"_s).toLongLong();
    };
    const qint64 a = target(Shop, u"A"_s, 5);
    const qint64 b = target(Shop, u"B"_s, 3);
    target(Shop, u"C"_s, 0);
    target(Shop, u"D"_s, 7);
    target(Shop, u"UNPAIRED"_s, 9);
    target(u"别的店"_s, u"A"_s, 4);
    for (const QString& code : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        SqlUtil::exec(db, u"INSERT INTO TB_Source (num_iid, outer_id, num) VALUES ('2', ?, 0)"_s, {code});

    Comparison::Options options;
    options.account = Shop;
    // The view the list shows and its keyword do not narrow the count.
    options.mode = Comparison::ViewMode::StockDifferences;
    options.keyword = u"A"_s;
    const QList<ListRow> toSend{listRow(a, 5, 0), listRow(a, 5, 0), listRow(b, 3, 3)};
    const UploadGuard::Counts counts = UploadGuard::count(db, options, toSend);
    QCOMPARE(counts.paired, 4);
    QCOMPARE(counts.inStock, 3);
    QCOMPARE(counts.toZero, 1);
    QCOMPARE(counts.changing, 1);

    // Incremental: the source quantity is added.
    options.incremental = true;
    const UploadGuard::Counts added = UploadGuard::count(db, options, {listRow(a, 5, -5), listRow(b, 3, 2)});
    QCOMPARE(added.toZero, 1);
    QCOMPARE(added.changing, 2);
    QCOMPARE(UploadGuard::countsText(counts),
             u"将有 1 个SKU的库存变为0(现有库存的SKU共 3 个),共 1 个SKU的库存将改变(已关联的SKU共 4 个)."_s);
}

void TestUploadGuard::testThresholdSettings()
{
    TestContext test;
    QVERIFY(test.isOpen());
    const Params& params = test.ctx().store().params();
    // Created with their defaults; a damaged value reads as its default.
    UploadGuard::Thresholds t = UploadGuard::Thresholds::read(params);
    QCOMPARE(t.zeroPercent, 50);
    QCOMPARE(t.changePercent, 0);
    QCOMPARE(params.GetParam(ParamNo::GuardZeroPercent), u"50"_s);
    params.storeParam(ParamNo::GuardZeroPercent, u"0"_s);
    params.storeParam(ParamNo::GuardChangePercent, u"abc"_s);
    t = UploadGuard::Thresholds::read(params);
    QCOMPARE(t.zeroPercent, 0);
    QCOMPARE(t.changePercent, 0);
}

QTEST_GUILESS_MAIN(TestUploadGuard)
#include "tst_uploadguard.moc"
