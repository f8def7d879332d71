// Error answers taken for what they mean, against the marketplace simulator: an answer that may follow a change
// is read back and never sent twice, a refusal changes nothing, a call limit is waited out with its countdown
// where the user looks, and a ban too long to wait ends the run - also the sync plan's, whose next run then comes
// after the ban.
#include "FakeMarket.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/DebugLog.h"
#include "common/ReportListModel.h"
#include "operations/StockUndoJob.h"
#include "operations/StockUploadJob.h"
#include "source/SourceDownloadJob.h"
#include "source/SourcePane.h"
#include "store/RunLog.h"
#include "store/SendJournal.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/JobRun.h"
#include "support/NamedChild.h"
#include "support/TargetRows.h"
#include "support/TestContext.h"
#include "sync/SyncPlan.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetColumns.h"
#include "target/TargetRow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using fakemarket::Fault;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString UploadMethod = u"taobao.item.quantity.update"_s;
const QString ListMethod = u"taobao.items.list.get"_s;
const QString AppLimit = u"accesscontrol.limited-by-app-access-count"_s;
// LeafShop小店's T-shirt: SKU Red holds 4.
constexpr qint64 Tee = 5300000001;
const QString Red = u"3300000101"_s;
const QString Question = u"是否要上传更新目标店铺的宝贝库存数量?"_s;
const QString Running = u"同步计划状态: 执行中...(测试帐号)"_s;
const QString Waiting = u"同步计划状态:等待中...(间隔:1分钟)-测试帐号"_s;

QString callLimitText(int seconds)
{
    return u"接口调用超限,"_s + QString::number(seconds) + u" 秒后继续"_s;
}

// The gateway's ban of seconds, in its English.
QString banReason(int seconds)
{
    return u"App Call Limited,"_s + AppLimit + u",This ban will last for "_s + QString::number(seconds)
        + u" more seconds"_s;
}

// What the upload says when a ban outlasts what it may wait.
QString banMessage(int seconds, const QString& until)
{
    return u"上传库存失败.\r\n错误原因: "_s + banReason(seconds) + u"\r\n接口调用超限,需等到 "_s + until
        + u" 之后才能继续."_s;
}
} // namespace

class TestErrorAnswers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void testAnswersThatMayFollowAChange_data();
    void testAnswersThatMayFollowAChange();
    void testJobWithoutRetryLeavesTheEntrySent();
    void testCallLimitsAreWaitedOut_data();
    void testCallLimitsAreWaitedOut();
    void testLongBans_data();
    void testLongBans();
    void testPlanRunsAfterTheBan_data();
    void testPlanRunsAfterTheBan();
    void testPlanHintCountsDown();
    void testStatusBarCountsDown_data();
    void testStatusBarCountsDown();

private:
    // The simulator and the program's context, time scaled down by scale.
    void open(double scale);
    int add(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity);
    void setStockMode(int mode);
    int shop(qint64 numIid, const QString& skuId) const { return m_market->catalogue().quantityOf(numIid, skuId); }
    QStringList methods() const;
    // A sync plan of the upload alone, every minute, over the fixture's jobs; its states with the plan ticks counted
    // when each was entered, and its hints.
    void makePlan();

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<ReportListModel> m_list;
    std::unique_ptr<ComparisonSelectors> m_selectors;
    std::unique_ptr<SourceDownloadJob> m_download;
    std::unique_ptr<StockUploadJob> m_upload;
    std::unique_ptr<SyncPlan> m_plan;
    int m_ticks = 0;
    QList<std::pair<SyncPlan::State, int>> m_states;
    QStringList m_hints;
};

void TestErrorAnswers::open(double scale)
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), scale);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_test->shopStampsChanges();
    m_ctx->app().UserNick = Shop;
    m_ctx->app().SessionKey = Session;
    m_list = std::make_unique<ReportListModel>(TargetColumns::targetList(), ReportListModel::Options{true, true});
    m_selectors = std::make_unique<ComparisonSelectors>(*m_ctx);
    setStockMode(0);
    m_upload = std::make_unique<StockUploadJob>(*m_ctx, *m_list, *m_selectors);
}

void TestErrorAnswers::cleanup()
{
    m_plan.reset();
    m_upload.reset();
    m_download.reset();
    m_selectors.reset();
    m_list.reset();
    m_test.reset();
    m_market.reset();
    m_ticks = 0;
    m_states.clear();
    m_hints.clear();
}

int TestErrorAnswers::add(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity)
{
    return addTargetRow(
        m_test->db(), *m_list,
        {Shop, numIid, skuId, quantity, sourceQuantity, QString(), u"59"_s, u"59"_s, true, u"T恤 "_s + skuId});
}

void TestErrorAnswers::setStockMode(int mode)
{
    m_ctx->store().params().SetParam(ParamNo::StockMode, QString::number(mode));
    m_selectors->load();
}

QStringList TestErrorAnswers::methods() const
{
    QStringList sent;
    for (const fakemarket::LoggedRequest& request : m_market->requests())
        sent << request.method;
    return sent;
}

void TestErrorAnswers::makePlan()
{
    const Params& params = m_ctx->store().params();
    params.storeParam(ParamNo::SyncInterval, u"1"_s);
    params.storeParam(ParamNo::SyncDownload, u"0"_s);
    params.storeParam(ParamNo::SyncUpload, u"1"_s);
    // A plan starts only with something to download configured.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 1, '5200000001')"_s);
    m_download = std::make_unique<SourceDownloadJob>(*m_ctx);
    SyncPlan::Seams seams;
    seams.accountText = [] { return u"测试帐号"_s; };
    seams.uploadEnabled = [] { return true; };
    seams.modalWindowOpen = [] { return false; };
    m_plan = std::make_unique<SyncPlan>(*m_ctx, seams);
    m_plan->setJobs(*m_download, *m_upload, {});
    connect(m_plan.get(), &SyncPlan::ticked, this, [this] { ++m_ticks; });
    connect(m_plan.get(), &SyncPlan::stateChanged, this, [this](SyncPlan::State state) {
        m_states.append({state, m_ticks});
    });
    connect(m_plan.get(), &SyncPlan::hintChanged, this, [this](const QString& hint) { m_hints << hint; });
}

void TestErrorAnswers::testAnswersThatMayFollowAChange_data()
{
    QTest::addColumn<Fault>("fault"); // of the first quantity update
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("applied"); // how often the shop added the row's 3
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("message"); // after the question; empty: none
    QTest::addColumn<QString>("debugView"); // what the debug view shows of the answer; empty: not checked

    // The shop is read right before the row goes, and again after an answer that settles nothing.
    const QStringList readBack{ListMethod, UploadMethod, ListMethod};
    const QStringList sentAgain{ListMethod, UploadMethod, ListMethod, UploadMethod};
    QTest::newRow("isp after the change: read back, applied once")
        << Fault::appliedThenError(u"15"_s, u"Remote service error"_s, u"isp.top-remote-connection-timeout"_s,
                                   u"连接超时"_s)
        << u"applied"_s << 1 << readBack << QString() << QString();
    QTest::newRow("code 10 after the change: read back, applied once")
        << Fault::appliedThenError(u"10"_s, u"Service Currently Unavailable"_s) << u"applied"_s << 1 << readBack
        << QString() << QString();
    QTest::newRow("isp before the change: read back, sent again")
        << Fault::error(u"15"_s, u"Remote service error"_s, u"isp.remote-service-error"_s) << u"lost,applied"_s << 1
        << sentAgain << QString() << QString();
    Fault cut = Fault::of(Fault::Raw);
    cut.body = R"(<?xml version="1.0" encoding="utf-8" ?><item_quantity_update_response><item><num_iid>53)";
    QTest::newRow("a cut-off answer: read back, sent again")
        << cut << u"lost,applied"_s << 1 << sentAgain << QString() << QString::fromUtf8(cut.body);
    QTest::newRow("an isv refusal changes nothing")
        << Fault::error(u"15"_s, u"Remote service error"_s, u"isv.item-is-delete"_s) << u"refused"_s << 0
        << QStringList{ListMethod, UploadMethod}
        << u"上传库存失败.\r\n错误原因: Remote service error,isv.item-is-delete,"_s << QString();
}

void TestErrorAnswers::testAnswersThatMayFollowAChange()
{
    QFETCH(Fault, fault);
    QFETCH(QString, journal);
    QFETCH(int, applied);
    QFETCH(QStringList, sent);
    QFETCH(QString, message);
    QFETCH(QString, debugView);
    open(0.05);
    // Incremental: an increment applied twice would show as 10.
    setStockMode(1);
    const int row = add(Tee, Red, 4, 3);
    m_market->failCall(UploadMethod, 1, fault);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(*m_upload, [&] { return m_upload->UploadClick(); }));

    QCOMPARE(journalStates(m_test->db()), journal);
    QCOMPARE(m_market->quantityUpdatesApplied(Tee, Red), applied);
    QCOMPARE(shop(Tee, Red), 4 + 3 * applied);
    QCOMPARE(methods(), sent);
    QCOMPARE(m_test->prompt().texts(), message.isEmpty() ? QStringList{Question} : (QStringList{Question, message}));
    QCOMPARE(m_list->row(row).checked, applied == 0);
    QCOMPARE(m_list->row(row).cells.at(TargetRow::Quantity), QString::number(4 + 3 * applied));
    if (!debugView.isEmpty())
        QVERIFY(m_ctx->debugLog().text().contains(debugView));
}

void TestErrorAnswers::testJobWithoutRetryLeavesTheEntrySent()
{
    open(0.05);
    add(Tee, Red, 4, 9);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(*m_upload, [&] { return m_upload->UploadClick(); }));
    QCOMPARE(shop(Tee, Red), 9);

    // The undo changes the shop and has no retries: the platform fails after it has set the stock back.
    m_market->failCall(UploadMethod, 2,
                       Fault::appliedThenError(u"15"_s, u"Remote service error"_s, u"isp.remote-service-error"_s));
    StockUndoJob undo(*m_ctx);
    const qint64 upload = SendJournal(m_test->db()).lastRun(SendJournal::Stock, Shop);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(undo, [&] { return undo.undo(upload); }));

    // Told as before; its entry is not taken for refused, for the next upload to read back.
    QCOMPARE(m_test->prompt().last().text,
             u"撤销库存上传失败.\r\n错误原因: Remote service error,isp.remote-service-error,"_s);
    QCOMPARE(undo.stopReason().kind, TopJob::StopReason::Kind::NetworkGiveUp);
    QCOMPARE(journalStates(m_test->db()), u"applied,sent"_s);
    QCOMPARE(shop(Tee, Red), 4);
}

void TestErrorAnswers::testCallLimitsAreWaitedOut_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("seconds");
    const QString twoSeconds = u"This ban will last for 2 more seconds"_s;
    QTest::newRow("code 7 in English") << Fault::ban(2) << 2;
    QTest::newRow("code 7 in Chinese") << Fault::error(u"7"_s, u"应用调用次数超限"_s, AppLimit,
                                                       u"该应用调用次数超限,禁止访问将持续3秒"_s)
                                       << 3;
    QTest::newRow("code 7 without a text: a minute") << Fault::error(u"7"_s, QString()) << 60;
    QTest::newRow("code 4, user calls") << Fault::error(u"4"_s, u"User Call Limited"_s, QString(), twoSeconds) << 2;
    QTest::newRow("code 5, session calls")
        << Fault::error(u"5"_s, u"Session Call Limited"_s, QString(), twoSeconds) << 2;
    QTest::newRow("code 6, partner calls")
        << Fault::error(u"6"_s, u"Partner Call Limited"_s, QString(), twoSeconds) << 2;
    QTest::newRow("code 8, call frequency") << Fault::error(u"8"_s, u"App Call Exceeds Limited Frequency"_s) << 60;
    QTest::newRow("an access control sub code under code 15")
        << Fault::error(u"15"_s, u"Remote service error"_s, u"accesscontrol.limited-by-api-access-count"_s) << 60;
}

void TestErrorAnswers::testCallLimitsAreWaitedOut()
{
    QFETCH(Fault, fault);
    QFETCH(int, seconds);
    open(0.05);
    add(Tee, Red, 4, 7);
    m_market->failCall(UploadMethod, 1, fault);
    QStringList countdown;
    QObject scope;
    connect(m_upload.get(), &TopJob::countdownChanged, &scope, [&](const QString& text) { countdown << text; });
    QSignalSpy completed(m_upload.get(), &TopJob::completed);
    m_test->prompt().queue(true);
    QVERIFY(runToEnd(*m_upload, [&] { return m_upload->UploadClick(); }));

    // Every second of the ban counted down, then the same row went out again and was taken.
    QCOMPARE(completed.size(), 1);
    QCOMPARE(countdown.value(0), callLimitText(seconds));
    QCOMPARE(countdown.size(), seconds + 1);
    QCOMPARE(countdown.value(seconds - 1), callLimitText(1));
    QCOMPARE(countdown.last(), QString());
    QCOMPARE(m_upload->RetryCount, 0);
    QCOMPARE(shop(Tee, Red), 7);
    QCOMPARE(journalStates(m_test->db()), u"refused,applied"_s);
    QCOMPARE(m_test->prompt().texts(), QStringList{Question});
}

void TestErrorAnswers::testLongBans_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("until"); // empty: the ban is waited out
    QTest::newRow("ten minutes are waited out") << 600 << QString();
    QTest::newRow("a second longer ends the run") << 601 << u"2026/12/16 09:40:01"_s;
    QTest::newRow("a daily quota of three hours") << 3 * 3600 << u"2026/12/16 12:30:00"_s;
}

void TestErrorAnswers::testLongBans()
{
    QFETCH(int, seconds);
    QFETCH(QString, until);
    open(0.05);
    add(Tee, Red, 4, 7);
    m_market->failCall(UploadMethod, 1, Fault::ban(seconds));
    QStringList countdown;
    QObject scope;
    connect(m_upload.get(), &TopJob::countdownChanged, &scope, [&](const QString& text) { countdown << text; });
    QSignalSpy halted(m_upload.get(), &TopJob::halted);
    m_test->prompt().queue(true);
    QVERIFY(m_upload->UploadClick());

    if (until.isEmpty()) {
        QTRY_VERIFY(m_upload->isWaitingForRetry());
        QCOMPARE(countdown.value(0), callLimitText(seconds));
        QCOMPARE(m_ctx->targetBusy().retryText(), callLimitText(seconds));
        m_upload->cancel();
        QCOMPARE(halted.size(), 1);
        QCOMPARE(m_test->prompt().texts(), QStringList{Question});
    } else {
        // Nothing waits: the run ends at once and says until when.
        QTRY_COMPARE(halted.size(), 1);
        QVERIFY(countdown.isEmpty());
        QVERIFY(!m_ctx->targetBusy().isVisible());
        QCOMPARE(m_upload->stopReason().kind, TopJob::StopReason::Kind::CallLimit);
        QCOMPARE(m_upload->stopReason().until.toString(u"yyyy/MM/dd HH:mm:ss"_s), until);
        QCOMPARE(m_test->prompt().texts(), (QStringList{Question, banMessage(seconds, until)}));
        QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Error);
    }
    QVERIFY(!m_upload->isRunning());
    QCOMPARE(journalStates(m_test->db()), u"refused"_s);
    QCOMPARE(shop(Tee, Red), 4);
    QCOMPARE(methods(), (QStringList{ListMethod, UploadMethod}));
}

void TestErrorAnswers::testPlanRunsAfterTheBan_data()
{
    QTest::addColumn<int>("clockJump"); // seconds the clock jumps at the first tick after the run
    QTest::addColumn<int>("nextRun"); // the plan tick the next run starts at
    // The first run starts at tick 60, 09:31:00 by a clock that follows the ticks, and is banned until 09:33:00.
    QTest::newRow("the ban's end comes after the interval") << 0 << 180;
    QTest::newRow("a machine that slept through most of the ban: the interval") << 100 << 120;
    QTest::newRow("a clock set back: the ban's length in ticks") << -3600 << 180;
}

void TestErrorAnswers::testPlanRunsAfterTheBan()
{
    QFETCH(int, clockJump);
    QFETCH(int, nextRun);
    open(0.01);
    add(Tee, Red, 4, 7);
    makePlan();
    // Two minutes: longer than the interval, shorter than a wait outside a plan.
    m_market->failCall(UploadMethod, 1, Fault::ban(120));
    // The clock follows the plan's ticks, a second each.
    connect(m_plan.get(), &SyncPlan::ticked, this,
            [this, clockJump] { m_test->clock().advanceSecs(m_ticks == 61 ? 1 + clockJump : 1); });
    QStringList countdown;
    QObject scope;
    connect(m_upload.get(), &TopJob::countdownChanged, &scope, [&](const QString& text) { countdown << text; });
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return m_states.size() >= 5; }, 60000));

    using State = SyncPlan::State;
    const QList<std::pair<State, int>> states{{State::Waiting, 0},
                                              {State::Uploading, 60},
                                              {State::Waiting, 60},
                                              {State::Uploading, nextRun},
                                              {State::Waiting, nextRun}};
    QCOMPARE(m_states, states);
    // The banned run waited for nothing and opened no box; its notice and the hint name the ban's end.
    const QString message = banMessage(120, u"2026/12/16 09:33:00"_s);
    QVERIFY(countdown.isEmpty());
    QVERIFY(m_test->prompt().entries().isEmpty());
    // The ban, then the run after it that worked again.
    QCOMPARE(notified.size(), 2);
    QCOMPARE(notified.first().at(0).toString(), u"同步计划执行失败"_s);
    QCOMPARE(notified.first().at(1).toString(), message + u"\r\n将在 2026/12/16 09:33:00 之后再试."_s);
    QCOMPARE(notified.last().at(0).toString(), u"同步计划已恢复"_s);
    // The banned run's entry: nothing sent, the one SKU waiting on the ban.
    const QList<RunLog::Entry> log = RunLog(m_test->db()).entries();
    QCOMPARE(log.last().ending, RunLog::Ending::Banned);
    QCOMPARE(log.last().banned, 1);
    QCOMPARE(log.first().ending, RunLog::Ending::Done);
    QCOMPARE(log.first().applied, 1);
    QVERIFY(m_hints.contains(Waiting + u"\r\n上次执行失败 2026/12/16 09:31:00: "_s + message
                             + u"\r\n下次执行不早于 2026/12/16 09:33:00"_s));
    QCOMPARE(methods(), (QStringList{ListMethod, UploadMethod, ListMethod, UploadMethod}));
    QCOMPARE(shop(Tee, Red), 7);
    m_plan->cancel();
}

void TestErrorAnswers::testPlanHintCountsDown()
{
    open(0.01);
    add(Tee, Red, 4, 7);
    makePlan();
    m_market->failCall(UploadMethod, 1, Fault::ban(3));
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return m_states.size() >= 3; }, 30000));

    // The tray's hint counts the ban down under the run's line and goes back to it; the run then ends as usual.
    // Under the upload's progress: the shop was read before the banned request.
    const QString progress = u"同步计划状态:执行中...(测试帐号)\r\n正在上传最新库存数量到目标店铺...(0%)"_s;
    const qsizetype from = m_hints.indexOf(progress);
    QVERIFY(from >= 0);
    QCOMPARE(m_hints.mid(from, 5),
             (QStringList{progress, progress + u"\r\n"_s + callLimitText(3), progress + u"\r\n"_s + callLimitText(2),
                          progress + u"\r\n"_s + callLimitText(1), progress}));
    QCOMPARE(m_plan->state(), SyncPlan::State::Waiting);
    QVERIFY(m_plan->hint().startsWith(Waiting + u"\r\n完成上传:"_s));
    QCOMPARE(shop(Tee, Red), 7);
    m_plan->cancel();
}

void TestErrorAnswers::testStatusBarCountsDown_data()
{
    QTest::addColumn<Fault>("fault"); // of the source download's first request
    QTest::addColumn<QString>("first"); // the status bar's first text
    QTest::newRow("a retry countdown") << Fault::of(Fault::Http500) << u"下载源宝贝库存数据: 请求失败,10 秒后重试"_s;
    QTest::newRow("a call limit") << Fault::ban(2) << u"下载源宝贝库存数据: 接口调用超限,2 秒后继续"_s;
}

void TestErrorAnswers::testStatusBarCountsDown()
{
    QFETCH(Fault, fault);
    QFETCH(QString, first);
    open(0.05);
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 1, '5200000001')"_s);
    m_market->failCall(ListMethod, 1, fault);
    TfrmMain window(*m_ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* wait = namedChild<QLabel>(&window, u"_StatusWait"_s);
    QVERIFY(wait->isHidden());
    SourceDownloadJob& job = window.sourcePane()->downloadJob();
    // Read after the window has heard the same signal.
    QStringList shown;
    QObject scope;
    connect(&job, &TopJob::countdownChanged, &scope, [&] {
        if (!wait->isHidden() && (shown.isEmpty() || shown.last() != wait->text()))
            shown << wait->text();
    });
    QSignalSpy completed(&job, &TopJob::completed);
    QTRY_VERIFY(!isBusy(*m_ctx));
    QVERIFY(job.start());
    QVERIFY(completed.wait(30000));

    QCOMPARE(shown.value(0), first);
    QVERIFY(shown.size() > 1);
    QVERIFY(wait->isHidden());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"完成\"下载源宝贝库存数据\",请确认."_s});
}

QTEST_MAIN(TestErrorAnswers)
#include "tst_erroranswers.moc"
