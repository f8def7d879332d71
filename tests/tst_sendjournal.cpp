// The send journal against the marketplace simulator: an increment whose answer was lost is never applied
// twice, whatever ended the run that sent it; a call limit is waited out; every shop change is written down
// with what became of it; the history lists the runs and undoes the newest stock upload; old runs go.
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "operations/ListingJob.h"
#include "operations/PriceUpdateJob.h"
#include "operations/StockUndoJob.h"
#include "operations/StockUploadJob.h"
#include "operations/UploadHistory.h"
#include "store/SendJournal.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TargetRows.h"
#include "support/JobRun.h"
#include "support/TestContext.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetColumns.h"
#include "target/TargetRow.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString UploadMethod = u"taobao.item.quantity.update"_s;
// LeafShop小店's T-shirt: SKU Red holds 4, SKU Blue 3; its mug (no SKUs) 25.
constexpr qint64 Tee = 5300000001;
const QString Red = u"3300000101"_s;
const QString Blue = u"3300000103"_s;
constexpr qint64 Mug = 5300000003;
} // namespace

class TestSendJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testIncrementNeverTwice_data();
    void testIncrementNeverTwice();
    void testDoubtResolvedByUser_data();
    void testDoubtResolvedByUser();
    void testCallLimitIsWaitedOut();
    void testEveryShopChangeIsWritten();
    void testHistoryAndUndo();
    void testOldRunsArePruned();

private:
    int add(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity);
    void setStockMode(int mode);
    int shop(qint64 numIid, const QString& skuId) const { return m_market->catalogue().quantityOf(numIid, skuId); }
    // The own shop sells: its stock goes down, its items' last change stays.
    void sell(qint64 numIid, const QString& skuId, int count);

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<ReportListModel> m_list;
    std::unique_ptr<ComparisonSelectors> m_selectors;
};

void TestSendJournal::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), 0.05);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_test->shopStampsChanges();
    m_ctx->app().UserNick = Shop;
    m_ctx->app().SessionKey = Session;
    m_list = std::make_unique<ReportListModel>(TargetColumns::targetList(), ReportListModel::Options{true, true});
    m_selectors = std::make_unique<ComparisonSelectors>(*m_ctx);
    setStockMode(0);
}

void TestSendJournal::cleanup()
{
    m_selectors.reset();
    m_list.reset();
    m_test.reset();
    m_market.reset();
}

int TestSendJournal::add(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity)
{
    return addTargetRow(
        m_test->db(), *m_list,
        {Shop, numIid, skuId, quantity, sourceQuantity, QString(), u"59"_s, u"59"_s, true, u"T恤 "_s + skuId});
}

void TestSendJournal::sell(qint64 numIid, const QString& skuId, int count)
{
    fakemarket::Item* item = m_market->catalogue().findItem(numIid);
    for (fakemarket::Sku& sku : item->skus) {
        if (QString::number(sku.skuId) == skuId)
            sku.quantity -= count;
    }
    if (skuId.isEmpty())
        item->num -= count;
    else
        item->num = item->skuQuantityTotal();
}

void TestSendJournal::setStockMode(int mode)
{
    m_ctx->store().params().SetParam(ParamNo::StockMode, QString::number(mode));
    m_selectors->load();
}



void TestSendJournal::testIncrementNeverTwice_data()
{
    QTest::addColumn<QString>("ending"); // how the first run ends after the shop applied its one request
    QTest::addColumn<QString>("firstRun"); // the journal after the first run
    QTest::addColumn<int>("sold"); // what the shop sold of the SKU before the next uploads
    const QList<std::tuple<const char*, QString, QString>> endings{
        {"cancelled during the countdown", u"cancel"_s, u"sent"_s},
        {"five requests lost, the sixth applied unanswered: the run gives up", u"give up"_s,
         u"lost,lost,lost,lost,lost,sent"_s},
        {"the program ended with the answer on its way", u"ended"_s, u"sent"_s},
    };
    for (const auto& [name, ending, firstRun] : endings) {
        // Nothing, one, or as many as the increment added: the shop never holds what the request meant to leave.
        for (int sold : {0, 1, 3})
            QTest::newRow(qPrintable(u"%1, %2 sold"_s.arg(QString::fromUtf8(name)).arg(sold)))
                << ending << firstRun << sold;
    }
}

void TestSendJournal::testIncrementNeverTwice()
{
    QFETCH(QString, ending);
    QFETCH(QString, firstRun);
    QFETCH(int, sold);
    setStockMode(1);
    // The shop holds 4; the row adds 3.
    const int row = add(Tee, Red, 4, 3);
    if (ending == u"give up"_s) {
        m_market->failNext(5, fakemarket::Fault::of(fakemarket::Fault::Drop), UploadMethod);
        m_market->failCall(UploadMethod, 6, fakemarket::Fault::of(fakemarket::Fault::ApplyThenDrop));
    } else if (ending == u"ended"_s) {
        // Applied at once, answered long after the program has gone.
        m_market->failCall(UploadMethod, 1, fakemarket::Fault::of(fakemarket::Fault::Late, 2000));
    } else {
        m_market->failCall(UploadMethod, 1, fakemarket::Fault::of(fakemarket::Fault::ApplyThenDrop));
    }
    {
        StockUploadJob first(*m_ctx, *m_list, *m_selectors);
        QSignalSpy halted(&first, &TopJob::halted);
        m_test->prompt().queue(true);
        QVERIFY(first.UploadClick());
        if (ending == u"cancel"_s) {
            QTRY_VERIFY(first.isWaitingForRetry());
            first.cancel();
        } else if (ending == u"give up"_s) {
            QTRY_VERIFY_WITH_TIMEOUT(!halted.isEmpty(), 30000);
            QCOMPARE(m_test->prompt().last().text, u"网络通讯错误,请稍候重试."_s);
        } else {
            // The request has reached the shop; the job goes with its program before the answer.
            QTRY_COMPARE(m_market->quantityUpdatesApplied(Tee, Red), 1);
        }
        QCOMPARE(shop(Tee, Red), 7);
        QCOMPARE(journalStates(m_test->db()), firstRun);
    }

    sell(Tee, Red, sold);

    // The next two uploads - by hand, with the row still checked - read the shop first.
    for (int again = 0; again < 2; ++again) {
        m_test->prompt().clear();
        StockUploadJob next(*m_ctx, *m_list, *m_selectors);
        if (again == 1) {
            // Nothing left to send: the row went out and is unchecked, or it is held and the user told so.
            QVERIFY(!next.UploadClick());
            QTRY_VERIFY(m_test->prompt().last().text.startsWith(
                sold == 0 ? u"目标店铺没有勾选要更新新库存的宝贝."_s : u"以下 1 个SKU本次未上传:"_s));
            QCOMPARE(m_market->quantityUpdatesApplied(Tee, Red), 1);
            QVERIFY(!journalStates(m_test->db()).contains(u"sent"_s));
            continue;
        }
        m_test->prompt().queue(true);
        QVERIFY(runToEnd(next, [&] { return next.UploadClick(); }));
        QCOMPARE(shop(Tee, Red), 7 - sold);
        QCOMPARE(m_market->quantityUpdatesApplied(Tee, Red), 1);
        QVERIFY2(!journalStates(m_test->db()).contains(u"sent"_s), qPrintable(journalStates(m_test->db())));
        if (sold == 0) {
            QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT num || '/' || bCheck FROM TB_Object"_s).toString(),
                     u"7/0"_s);
            QVERIFY(!m_list->row(row).checked);
            QCOMPARE(m_list->row(row).cells.at(TargetRow::Quantity), u"7"_s);
            QVERIFY(journalStates(m_test->db()).endsWith(u"applied"_s));
        } else {
            // Our change and sales since: whether it arrived cannot be told, and the row waits for the user.
            QVERIFY2(journalStates(m_test->db()).endsWith(u"unknown"_s), qPrintable(journalStates(m_test->db())));
            // The item changed after the reading, which sales do not do: the note says the upload likely arrived.
            QVERIFY2(m_list->row(row).note.contains(u"上传很可能已生效"_s), qPrintable(m_list->row(row).note));
            QTRY_VERIFY(m_test->prompt().last().text.startsWith(u"以下 1 个SKU本次未上传"_s));
        }
    }
}

void TestSendJournal::testDoubtResolvedByUser_data()
{
    QTest::addColumn<bool>("applied"); // the user's word after looking at the shop
    QTest::newRow("已在店铺生效") << true;
    QTest::newRow("未生效,重新发送") << false;
}

void TestSendJournal::testDoubtResolvedByUser()
{
    QFETCH(bool, applied);
    // Before the shop was seen to stamp its items' changes, a reading of the old quantity after a lost request
    // may as well be an applied increment taken back by sales: the row is held.
    m_ctx->store().params().SetParam(ParamNo::ShopStampsChanges, u"0"_s);
    setStockMode(1);
    const int row = add(Tee, Red, 4, 3);
    m_market->failCall(UploadMethod, 1, fakemarket::Fault::of(fakemarket::Fault::Drop));
    StockUploadJob first(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(first, [&] { return first.UploadClick(); }));
    QTRY_VERIFY(m_test->prompt().last().text.startsWith(u"以下 1 个SKU本次未上传:"_s));
    QCOMPARE(journalStates(m_test->db()), u"unknown"_s);
    QCOMPARE(shop(Tee, Red), 4);

    UploadHistory history(*m_ctx);
    history.load();
    QVERIFY(history.canResolve(0));
    // Asked first; No leaves the doubt as it is.
    m_test->prompt().queue(false);
    QVERIFY(!history.resolve(0, applied));
    QCOMPARE(journalStates(m_test->db()), u"unknown"_s);
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(history.resolve(0, applied));
    QCOMPARE(m_test->prompt().last().text, UploadHistory::resolveQuestion(SendJournal(m_test->db()).entry(1), applied));
    QCOMPARE(journalStates(m_test->db()), applied ? u"applied"_s : u"lost"_s);
    QVERIFY(!history.canResolve(0));
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT bCheck FROM TB_Object"_s).toInt(), applied ? 0 : 1);

    // The next upload sends the increment only when the user said it did not take effect.
    if (applied)
        m_list->setChecked({row}, false); // as the reloaded list shows it
    StockUploadJob next(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().clear();
    if (!applied)
        m_test->prompt().queue(true);
    QCOMPARE(runToEnd(next, [&] { return next.UploadClick(); }), !applied);
    QCOMPARE(shop(Tee, Red), applied ? 4 : 7);
    QCOMPARE(m_market->quantityUpdatesApplied(Tee, Red), applied ? 0 : 1);
}

void TestSendJournal::testCallLimitIsWaitedOut()
{
    add(Tee, Red, 4, 7);
    m_market->failNext(2, fakemarket::Fault::ban(3), UploadMethod);
    QStringList countdown;
    BusyPanel& panel = m_ctx->targetBusy();
    connect(&panel, &BusyPanel::changed, this, [&] {
        if (panel.isRetryVisible() && (countdown.isEmpty() || countdown.last() != panel.retryText()))
            countdown << panel.retryText();
    });
    StockUploadJob job(*m_ctx, *m_list, *m_selectors);
    QSignalSpy completed(&job, &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(job, [&] { return job.UploadClick(); }));

    // Waited twice, three (scaled) seconds each, then the same row went out and was taken.
    QCOMPARE(completed.size(), 1);
    QCOMPARE(countdown,
             (QStringList{u"接口调用超限,3 秒后继续"_s, u"接口调用超限,2 秒后继续"_s, u"接口调用超限,1 秒后继续"_s,
                          u"接口调用超限,3 秒后继续"_s, u"接口调用超限,2 秒后继续"_s, u"接口调用超限,1 秒后继续"_s}));
    QCOMPARE(job.RetryCount, 0);
    QCOMPARE(shop(Tee, Red), 7);
    QCOMPARE(journalStates(m_test->db()), u"refused,refused,applied"_s);
    // Not a failure the user hears of: only the question before the upload.
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否要上传更新目标店铺的宝贝库存数量?"_s});
}

void TestSendJournal::testEveryShopChangeIsWritten()
{
    add(Tee, Red, 4, 9);
    add(Mug, QString(), 25, 30);
    StockUploadJob upload(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(upload, [&] { return upload.UploadClick(); }));

    // The delisting of the mug is refused by the shop.
    fakemarket::Fault refused;
    refused.code = u"15"_s;
    refused.msg = u"Remote service error"_s;
    refused.subCode = u"isv.item-is-delete"_s;
    m_market->failNext(1, refused, u"taobao.item.update.delisting"_s);
    m_list->setChecked({1}, true);
    ListingJob delisting(*m_ctx, *m_list, ListingJob::Kind::Delisting);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(delisting, [&] { return delisting.start(); }));

    const SendJournal journal(m_test->db());
    const QList<SendJournal::Run> runs = journal.runs();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).kind, SendJournal::Delisting);
    QCOMPARE(runs.at(1).kind, SendJournal::Stock);
    QCOMPARE(runs.at(1).account, Shop);
    const QList<SendJournal::Entry> stock = journal.entries(runs.at(1).id);
    QCOMPARE(stock.size(), 2);
    QCOMPARE(stock.at(0).numIid, QString::number(Tee));
    QCOMPARE(stock.at(0).skuId, Red);
    QCOMPARE(stock.at(0).title, u"T恤 "_s + Red);
    QCOMPARE(stock.at(0).before, u"4"_s);
    QCOMPARE(stock.at(0).intended, u"9"_s);
    QCOMPARE(stock.at(0).params, u"taobao.item.quantity.update?num_iid=5300000001&quantity=9&type=1&sku_id="_s + Red);
    QCOMPARE(stock.at(0).state, SendJournal::State::Applied);
    QCOMPARE(stock.at(1).skuId, QString());
    QCOMPARE(stock.at(1).state, SendJournal::State::Applied);
    const QList<SendJournal::Entry> delisted = journal.entries(runs.at(0).id);
    QCOMPARE(delisted.size(), 1);
    QCOMPARE(delisted.at(0).state, SendJournal::State::Refused);
    QCOMPARE(delisted.at(0).answer, u"Remote service error,isv.item-is-delete,"_s);
    QCOMPARE(delisted.at(0).intended, u"已下架"_s);
    // No session key is written down.
    QVERIFY(!SqlUtil::scalar(m_test->db(), u"SELECT group_concat(Params) FROM _SendJournal"_s)
                 .toString()
                 .contains(Session));
}

void TestSendJournal::testHistoryAndUndo()
{
    // The shop has sold one Red since the list was made: the upload is journaled against what the shop held.
    add(Tee, Red, 4, 8);
    add(Tee, Blue, 3, 9);
    add(Mug, QString(), 25, 20);
    sell(Tee, Red, 1);
    StockUploadJob upload(*m_ctx, *m_list, *m_selectors);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(upload, [&] { return upload.UploadClick(); }));
    QCOMPARE(shop(Tee, Red), 8);

    UploadHistory history(*m_ctx);
    history.load();
    QCOMPARE(history.runs()->rowCount(), 1);
    QCOMPARE(history.runs()->row(0).cells.mid(1), (QStringList{u"上传库存"_s, Shop, u"3"_s, u"3"_s, u"0"_s, u"0"_s}));
    QCOMPARE(history.entries()->rowCount(), 3);
    QCOMPARE(history.entries()->row(0).cells.mid(1, 5),
             (QStringList{QString::number(Tee), Red, u"3"_s, u"8"_s, u"成功"_s}));
    QVERIFY(history.canUndo(0));
    const qint64 run = history.runAt(0);

    // Sold after the upload: the undo takes back what the upload changed and keeps every sale.
    sell(Tee, Red, 2); // 8 -> 6: taken back by 5, 1 stays
    sell(Tee, Blue, 8); // 9 -> 1: taken back by 6 would go below 0, 0 stays
    sell(Mug, QString(), 1); // 20 -> 19: given back 5, 24

    // Only the account logged in undoes its own uploads.
    m_ctx->app().UserNick = u"别的店"_s;
    StockUndoJob undo(*m_ctx);
    m_test->prompt().clear();
    QVERIFY(!undo.undo(run));
    QCOMPARE(m_test->prompt().texts(), QStringList{StockUndoJob::otherAccountMessage(Shop)});
    m_ctx->app().UserNick = Shop;

    // The first undo request reaches the shop but its answer is lost: the run stops, partly undone.
    m_market->failNext(1, fakemarket::Fault::of(fakemarket::Fault::ApplyThenDrop), UploadMethod);
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(undo, [&] { return undo.undo(run); }));
    QCOMPARE(m_test->prompt().texts().first(),
             u"是否撤销本次库存上传?\r\n将把 3 项库存按上传时的改变量反向调整(上传后卖出的数量会保留)."_s);
    QCOMPARE(m_test->prompt().last().text, u"网络通讯错误,请稍候重试."_s);
    QCOMPARE(shop(Tee, Red), 1);
    history.load();
    QCOMPARE(history.runs()->row(1).cells.at(1), u"上传库存(部分撤销)"_s);
    QVERIFY(history.canUndo(1));

    // Pressed again: the lost answer is read back, never sent twice, and the rest is undone.
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(undo, [&] { return undo.undo(run); }));
    QCOMPARE(m_test->prompt().texts().first(),
             u"是否撤销本次库存上传?\r\n将把 2 项库存按上传时的改变量反向调整(上传后卖出的数量会保留)."_s);
    QCOMPARE(m_test->prompt().last().text,
             u"完成撤销本次库存上传,请确认.\r\n宝贝 \"T恤 3300000103\"(5300000001) SKU 3300000103: 上传时改变 6, "_s
             u"店铺当前 1, 撤销后不能小于0,已改为0"_s);
    QCOMPARE(shop(Tee, Red), 1);
    QCOMPARE(m_market->quantityUpdatesApplied(Tee, Red), 2);
    QCOMPARE(shop(Tee, Blue), 0);
    QCOMPARE(shop(Mug, QString()), 24);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT group_concat(num) FROM TB_Object"_s).toString(), u"1,0,24"_s);

    // The undo runs are in the history themselves, and the upload cannot be undone twice.
    history.load();
    QCOMPARE(history.runs()->rowCount(), 3);
    QCOMPARE(history.runs()->row(0).cells.at(1), u"撤销库存上传"_s);
    QCOMPARE(history.runs()->row(2).cells.at(1), u"上传库存(已撤销)"_s);
    QVERIFY(!history.canUndo(0));
    QVERIFY(!history.canUndo(2));
}

void TestSendJournal::testOldRunsArePruned()
{
    const SendJournal journal(m_test->db());
    // Ninety days before the mock clock's 2026/12/16 09:30:00 is the limit; a run still in doubt stays.
    const QList<std::pair<QString, SendJournal::State>> runs{{u"2026/09/17 09:29:58"_s, SendJournal::State::Applied},
                                                             {u"2026/09/17 09:29:59"_s, SendJournal::State::Sent},
                                                             {u"2026/09/17 09:30:00"_s, SendJournal::State::Applied}};
    for (const auto& [started, state] : runs) {
        SendJournal::Entry entry;
        entry.runId = journal.beginRun(SendJournal::Stock, Shop, started);
        entry.numIid = QString::number(Tee);
        const qint64 id = journal.record(entry);
        if (state != SendJournal::State::Sent)
            journal.settle(id, state, QString(), started);
    }
    UploadHistory::pruneOld(*m_ctx);
    QStringList kept;
    for (const SendJournal::Run& run : journal.runs())
        kept << run.startedAt;
    QCOMPARE(kept, (QStringList{u"2026/09/17 09:30:00"_s, u"2026/09/17 09:29:59"_s}));
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM _SendJournal"_s).toInt(), 2);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::JournalKeepDays), u"90"_s);

    // 0 keeps every run.
    m_test->clock().advanceSecs(365 * 24 * 3600);
    m_ctx->store().params().SetParam(ParamNo::JournalKeepDays, u"0"_s);
    UploadHistory::pruneOld(*m_ctx);
    QCOMPARE(journal.runs().size(), 2);
}

QTEST_MAIN(TestSendJournal)
#include "tst_sendjournal.moc"
