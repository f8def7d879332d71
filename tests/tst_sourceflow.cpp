// The first half of a sync cycle through the windows, against the marketplace simulator: item addresses
// pasted into the source list, downloaded, and browsed in the main window.
#include "FakeMarket.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "source/ShopSearch.h"
#include "source/TfrmFormAddURL.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TestContext.h"
#include "widgets/ReportListView.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot builds its own TestContext, and the two flow tests start their own simulator, so no
// store or network state carries over from one slot to the next.
class TestSourceFlow : public QObject
{
    Q_OBJECT

private slots:
    void testPasteDownloadBrowse();
    void testRefreshAfterCancelIsNotLost();
    void testAddWindowCountsLines_data();
    void testAddWindowCountsLines();
};

void TestSourceFlow::testPasteDownloadBrowse()
{
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    // The context gets the simulator's endpoints, so the program's requests go to the local market
    // started just above.
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()));
    QVERIFY(test.isOpen());
    AppContext& ctx = test.ctx();
    ScriptedPrompt& prompt = test.prompt();
    const Endpoints& endpoints = ctx.endpoints();

    // The program signs with its built-in app key, which the simulator knows.
    TfrmMain window(ctx);
    window.show();

    TfrmFormAddURL add(ctx, &window);
    // The source default group is the TB_Groups row with Tag 0, and the add window is set up for
    // that group.
    const qint64 sourceGroup
        = SqlUtil::scalar(ctx.store().db(), u"SELECT Uniqid FROM TB_Groups WHERE Tag = 0"_s).toLongLong();
    add.setupFor(ListTag::Source, sourceGroup, u"搜索添加宝贝链接(URL)-默认组"_s, true);
    const QString item = endpoints.itemUrl + u"?id="_s;
    // Three addresses and one blank line are pasted, with 5200000001 given twice; the count below
    // expects two checked source rows, so neither the blank line nor the repeat adds a row.
    add.findChild<QPlainTextEdit*>(u"_URLList"_s)
        ->setPlainText(item + u"5200000001\n"_s + item + u"5200000004\n\n"_s + item + u"5200000001\n"_s);
    // A yes is queued on the scripted prompt, so a question raised by the click is answered
    // without a user.
    prompt.queue(true);
    add.findChild<QPushButton*>(u"_AddURL"_s)->click();
    QCOMPARE(SqlUtil::scalar(ctx.store().db(), u"SELECT COUNT(*) FROM TB_URL WHERE Tag = 0 AND bCheck = 1"_s).toInt(),
             2);

    window.findChild<QAction*>(u"_DownloadSource"_s)->trigger();
    // The download reports its end through the prompt; the test waits up to 20 s for that text
    // instead of sleeping a fixed time.
    QTRY_VERIFY_WITH_TIMEOUT(prompt.texts().contains(u"完成\"下载源宝贝库存数据\",请确认."_s), 20000);

    window.findChild<QAction*>(u"_ShowSource"_s)->trigger();
    auto* view = window.findChild<ReportListView*>(u"_RzListViewFrom"_s);
    // The list fills over several turns of the event loop, so the count is polled; the two
    // downloaded items give six rows between them.
    QTRY_COMPARE(view->listModel()->rowCount(), 6);
    QStringList colours;
    for (const ListRow& row : view->listModel()->rows())
        colours << row.cells.at(2) + u'/' + row.cells.at(3);
    QVERIFY2(colours.contains(u"深红/尺码:XL"_s), qPrintable(colours.join(u' ')));
    QVERIFY2(colours.contains(u"白色/尺码:M"_s), qPrintable(colours.join(u' ')));
    // The download wrote the item facts back into the source list.
    QCOMPARE(
        SqlUtil::scalar(ctx.store().db(), u"SELECT outer_id FROM TB_URL WHERE num_iid = '5200000004'"_s).toString(),
        u"YD-K104"_s);
}

void TestSourceFlow::testAddWindowCountsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // then a search's page adds these
    QTest::addColumn<QString>("total");
    // The label reads 共 N 项; for example, "a\n\n\nb" counts a, two blank lines and b, giving 4,
    // and a page of two found addresses after two pasted lines gives 2 + 2 = 4.
    QTest::newRow("nothing") << QString() << QStringList() << u"共 0 项"_s;
    QTest::newRow("a final line break adds no line") << u"a\n"_s << QStringList() << u"共 1 项"_s;
    QTest::newRow("blank lines count") << u"a\n\n\nb"_s << QStringList() << u"共 4 项"_s;
    QTest::newRow("a page of addresses") << QString() << QStringList{u"x"_s, u"y"_s, u"z"_s} << u"共 3 项"_s;
    QTest::newRow("a page after pasted lines") << u"a\nb"_s << QStringList{u"x"_s, u"y"_s} << u"共 4 项"_s;
}

void TestSourceFlow::testAddWindowCountsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QString, total);
    // The default context has no simulator, since counting lines needs no network.
    TestContext test;
    QVERIFY(test.isOpen());
    TfrmFormAddURL add(test.ctx(), nullptr);
    add.setupFor(ListTag::Source, 0, u"添加"_s, true);
    add.findChild<QPlainTextEdit*>(u"_URLList"_s)->setPlainText(text);
    if (!found.isEmpty())
        emit add.search()->addressesFound(found);
    QCOMPARE(add.findChild<QLabel*>(u"_Total"_s)->text(), total);
}

void TestSourceFlow::testRefreshAfterCancelIsNotLost()
{
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    TestContext test(TestContext::simulatorEndpoints(market.baseUrl()));
    QVERIFY(test.isOpen());
    AppContext& ctx = test.ctx();
    const QSqlDatabase db = ctx.store().db();
    {
        // A large earlier download: its list takes many turns of the event loop to fill.
        StoreTransaction transaction(db);
        PreparedStatement insert(db, u"INSERT INTO TB_Source (title, outer_id) VALUES ('old', ?)"_s);
        // 100000 rows in one transaction, so the setup is quick while the later list fill is long.
        for (int i = 0; i < 100000; ++i)
            insert.run({u"K%1"_s.arg(i)});
        QVERIFY(transaction.commit());
    }
    // One checked source address gives the download an item to fetch.
    SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 1, '5200000001')"_s);
    TfrmMain window(ctx);
    window.show();
    auto* view = window.findChild<ReportListView*>(u"_RzListViewFrom"_s);
    window.findChild<QAction*>(u"_ShowSource"_s)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(view->listModel()->rowCount(), 100000, 20000);
    // Waiting for the fill to end and for the program to be idle first means that the cancel below
    // meets only the download.
    QTRY_VERIFY(!isBusy(ctx));

    // The answer comes while the list that the cancel asked for is still being read.
    fakemarket::Fault late;
    // The simulator holds its next answer for 100 ms, so the cancel and the refill it starts are
    // under way before the answer arrives.
    late.kind = fakemarket::Fault::Late;
    late.delayMs = 100;
    market.failNext(1, late);
    window.findChild<QAction*>(u"_DownloadSource"_s)->trigger();
    ctx.sourceBusy().requestCancel();
    QVERIFY(ctx.sourceBusy().isVisible()); // the refill
    QTRY_VERIFY_WITH_TIMEOUT(test.prompt().texts().contains(u"完成\"下载源宝贝库存数据\",请确认."_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!isBusy(ctx), 20000);
    // The list shows the download, not the rows it replaced.
    const int stored = SqlUtil::scalar(db, u"SELECT COUNT(*) FROM TB_Source WHERE outer_id <> ''"_s).toInt();
    // The download replaced the 100000 coded rows with a handful, so the count is above zero and
    // below ten.
    QVERIFY(stored > 0 && stored < 10);
    // The view matches the store: after the cancel, the refresh from the download still reached
    // the list.
    QCOMPARE(view->listModel()->rowCount(), stored);
}

// QTEST_MAIN gives a GUI application, which the shown windows need.
QTEST_MAIN(TestSourceFlow)
#include "tst_sourceflow.moc"
