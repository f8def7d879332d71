/*
 * Exercises TopJob's request loop against a local simulated market: each test scripts faults on
 * the simulator, builds a ListJob over item ids, starts it and waits on its completed or halted
 * signal. init builds a fresh simulator and context for every test and records each distinct
 * caption and retry label the two busy panels show, so a test can compare the whole sequence the
 * user saw. ListJob supplies the job hooks (entry list, per-entry call, answer handling, captions,
 * error prefix, discard) and counts what it reads and discards. Assertions then check the
 * simulator's request log, the scripted prompt's messages, the job's counters and whether any
 * panel is still busy.
 */
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestContext.h"
#include "top/FlattenXml.h"
#include "top/TopChannel.h"
#include "top/TopJob.h"
#include "top/TopMethods.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Method name used to target faults at the nth call of this method, counted by the simulator.
const QString ListMethod = u"taobao.items.list.get"_s;
// Prompt text expected whenever a transport failure ends a job with a message.
const QString Network = u"网络通讯错误,请稍候重试."_s;

// A null panel falls back to the context's source panel, so every ListJob shows its progress there
// unless a test passes another panel.
TopJob::Settings settingsFor(AppContext& ctx, TopJob::RetryPolicy retry, BusyPanel* panel, TopChannel::Resend resend)
{
    TopJob::Settings settings;
    settings.panel = panel ? panel : &ctx.sourceBusy();
    settings.retry = retry;
    settings.resend = resend;
    settings.failureStopsTrayAnimation = true;
    settings.showsCancel = true;
    return settings;
}

// A job over item ids: one items.list.get per entry, counting the items it reads.
class ListJob : public TypedJob<QString>
{
public:
    // Only retry policy, panel and resend mode vary between tests; the rest of the settings come
    // from settingsFor.
    ListJob(AppContext& ctx, QStringList entries, RetryPolicy retry, BusyPanel* panel = nullptr,
            TopChannel::Resend resend = TopChannel::Resend::ByClient)
        : TypedJob(ctx, settingsFor(ctx, retry, panel, resend))
        , m_entries(std::move(entries))
    {
    }

    // Grows by the number of item blocks in each processed answer, so one answer per entry gives
    // one per entry read.
    int itemsRead = 0;
    // Counts discard() calls, letting tests check that a cancelled or failed job drops its pending
    // work once.
    int discarded = 0;

protected:
    QList<QString> buildJobList() override { return m_entries; }
    QString progressCaption(int percent) const override
    {
        return u"正在下载源宝贝库存数据...("_s + QString::number(percent) + u"%)"_s;
    }
    TopCall callFor(const QString& entry) const override
    {
        return TopMethods::taobao_items_list_get(entry, SessionUse::Never);
    }
    void processAnswer(const QString& answer) override
    {
        // Parses the raw answer and counts its item blocks; an unreadable answer is expected to
        // end the job before reaching here.
        itemsRead += static_cast<int>(FlattenXml::readItemBlocks(FlattenXml::FlattenXml(answer)).size());
    }
    void finish() override { showCaption(u"下载完毕"_s); }
    // The prefix heads every failure prompt, followed by a CRLF and the reason, as the prompt
    // assertions below expect.
    QString errorPrefix(const QString&) const override { return u"下载失败."_s; }
    void discard() override { ++discarded; }

private:
    QStringList m_entries;
};

// Builds a fault of the given kind with the default fields that Fault::of fills in.
fakemarket::Fault fault(fakemarket::Fault::Kind kind)
{
    return fakemarket::Fault::of(kind);
}
} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testProgressCaptions();
    void testTransportFailureStartsCountdown_data();
    void testTransportFailureStartsCountdown();
    void testSixthFailureGivesUp();
    void testCancelDuringCountdown();
    void testCancelWhileLastRequestInFlight();
    void testCancelledJobLeavesThePanelAlone_data();
    void testCancelledJobLeavesThePanelAlone();
    void testErrorResponseKeepsList();
    void testImmediateRetry_data();
    void testImmediateRetry();
    void testDebugViewShowsAnswers();
    void testGatewayRefusesBadCredentials_data();
    void testGatewayRefusesBadCredentials();
    void testErrorResponseWithoutReasonShowsCode();
    void testCancelledJobStaysCancelledWhenAnotherStarts();
    void testRestartStopsTheOldCountdown();
    void testAnotherJobWaitsForTheAnswerOfACancelledOne();
    void testReplacedChannelDropsLateAnswer();
    void testShopChangingRequestGoesOutOnce_data();
    void testShopChangingRequestGoesOutOnce();
    void testUnreadableAnswerEndsJob_data();
    void testUnreadableAnswerEndsJob();

private:
    // Defaults to the countdown policy, which the retry-label assertions depend on.
    std::unique_ptr<ListJob> makeJob(QStringList entries, TopJob::RetryPolicy retry = TopJob::RetryPolicy::Countdown);
    QStringList captionsDuring(ListJob& job, QSignalSpy& done);

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    // Consecutive duplicates are skipped, so each list holds transitions, not every changed
    // signal.
    QStringList m_captions;
    QStringList m_retryTexts;
};

void TestJobs::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    // Stalled answers wait 3000 ms, which the stall row needs to exceed the client's time-out.
    m_market->setStallMs(3000);
    // Points the context's endpoints at the simulator, so every request lands in its request log.
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()));
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
    m_test->useTestApp();
    m_captions.clear();
    m_retryTexts.clear();
    for (BusyPanel* panel : {&m_ctx->sourceBusy(), &m_ctx->targetBusy()}) {
        // Captures the panel by value so each lambda reads the panel that fired; hidden panels add
        // nothing to the caption list.
        connect(panel, &BusyPanel::changed, this, [this, panel] {
            if (panel->isVisible() && (m_captions.isEmpty() || m_captions.last() != panel->caption()))
                m_captions << panel->caption();
            if (panel->isRetryVisible() && (m_retryTexts.isEmpty() || m_retryTexts.last() != panel->retryText()))
                m_retryTexts << panel->retryText();
        });
    }
}

void TestJobs::cleanup()
{
    // The context goes first, while the simulator it talks to still exists.
    m_test.reset();
    m_market.reset();
}

std::unique_ptr<ListJob> TestJobs::makeJob(QStringList entries, TopJob::RetryPolicy retry)
{
    return std::make_unique<ListJob>(*m_ctx, std::move(entries), retry);
}

void TestJobs::testProgressCaptions()
{
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s, u"5200000003"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    QVERIFY(completed.wait());
    // With three entries, captions at 0, 1 and 2 done read 0%, 33% and 67%: 2/3 is expected
    // rounded up, not cut to 66.
    QCOMPARE(m_captions,
             (QStringList{u"正在下载源宝贝库存数据...(0%)"_s, u"正在下载源宝贝库存数据...(33%)"_s,
                          u"正在下载源宝贝库存数据...(67%)"_s, u"下载完毕"_s}));
    QCOMPARE(m_market->requests().size(), 3);
    // The second request must carry the second entry and a valid signature, showing entries go out
    // in list order.
    QCOMPARE(m_market->requests().at(1).params.value(u"num_iids"_s), u"5200000002"_s);
    QVERIFY(m_market->requests().at(1).signValid);
    QCOMPARE(job->itemsRead, 3);
    QVERIFY(!isBusy(*m_ctx));
    QCOMPARE(job->JobDone, 3);
    QVERIFY(m_prompt->entries().isEmpty());
}

void TestJobs::testTransportFailureStartsCountdown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("faults");
    QTest::newRow("HTTP 500") << int(fakemarket::Fault::Http500) << 1;
    // The HTTP client re-sends once by itself when a connection closes unanswered.
    QTest::newRow("dropped connection") << int(fakemarket::Fault::Drop) << 2;
    QTest::newRow("stall past the time-out") << int(fakemarket::Fault::Stall) << 1;
    // Five consecutive HTTP 500s still end in success, so five retries are within the limit.
    QTest::newRow("five failures, then success") << int(fakemarket::Fault::Http500) << 5;
}

void TestJobs::testTransportFailureStartsCountdown()
{
    QFETCH(int, kind);
    QFETCH(int, faults);
    m_market->failNext(faults, fault(fakemarket::Fault::Kind(kind)));
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    // The long time-out covers several countdowns plus the stall row's delay.
    QVERIFY(completed.wait(20000));
    // The retry label starts at 10 and must reach 1 before the job sends again; afterwards it is
    // hidden.
    QCOMPARE(m_retryTexts.first(), u"重试 = 10"_s);
    QVERIFY(m_retryTexts.contains(u"重试 = 1"_s));
    QVERIFY(!m_ctx->sourceBusy().isRetryVisible());
    QCOMPARE(job->itemsRead, 1);
    QVERIFY(m_prompt->entries().isEmpty());
    QVERIFY(job->RetryCount >= 1);
}

void TestJobs::testSixthFailureGivesUp()
{
    // The first entry fails five times and then succeeds; the next failure ends the job at once.
    for (int call = 1; call <= 5; ++call)
        m_market->failCall(ListMethod, call, fault(fakemarket::Fault::Http500));
    // Call 6 is the success of the first entry; call 7 is the second entry's first attempt.
    m_market->failCall(ListMethod, 7, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait(20000));
    // The count stays at 5 after the success, so retries are counted over the whole job, and the
    // next failure halts it with no countdown.
    QCOMPARE(job->RetryCount, 5);
    QCOMPARE(job->JobDone, 1);
    // The unsent entry stays in the list while the finished one is removed, and exactly seven
    // requests went out.
    QCOMPARE(job->JobList, QStringList{u"5200000002"_s});
    QCOMPARE(m_prompt->texts(), QStringList{Network});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QVERIFY(!isBusy(*m_ctx));
    QVERIFY(!job->isWaitingForRetry());
    QCOMPARE(m_market->requests().size(), 7);
}

void TestJobs::testCancelDuringCountdown()
{
    m_market->failNext(1, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QTRY_VERIFY(job->isWaitingForRetry());
    job->cancel();
    // The countdown ends with the job: the panel, free for other work now, shows no retry label.
    QCOMPARE(halted.count(), 1);
    QVERIFY(!job->isWaitingForRetry());
    QVERIFY(!m_ctx->sourceBusy().isVisible());
    QVERIFY(!m_ctx->sourceBusy().isRetryVisible());
    // Waits past the countdown to prove it never fires: still one request, and the pending entries
    // are discarded once.
    QTest::qWait(800);
    QCOMPARE(m_market->requests().size(), 1);
    QCOMPARE(job->discarded, 1);
    QVERIFY(!m_ctx->sourceBusy().isVisible());
}

void TestJobs::testCancelWhileLastRequestInFlight()
{
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    // Cancelling while the only request is in flight still lets its answer finish the job, with
    // nothing discarded.
    job->cancel();
    QVERIFY(completed.wait());
    QCOMPARE(job->itemsRead, 1);
    QCOMPARE(job->discarded, 0);
}

void TestJobs::testCancelledJobLeavesThePanelAlone_data()
{
    QTest::addColumn<bool>("errorResponse");
    QTest::newRow("its last answer completes it") << false;
    QTest::newRow("its last answer is an error response") << true;
}

void TestJobs::testCancelledJobLeavesThePanelAlone()
{
    QFETCH(bool, errorResponse);
    if (errorResponse)
        m_market->failNext(1, fault(fakemarket::Fault::ErrorResponse));
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    job->cancel();
    // The cancel refills a list, which shows the panel at once.
    m_ctx->sourceBusy().show(u"读取数据中..."_s);
    QTRY_COMPARE(completed.count() + halted.count(), 1);
    QVERIFY(m_ctx->sourceBusy().isVisible());
    QCOMPARE(m_ctx->sourceBusy().caption(), u"读取数据中..."_s);
    // A normal answer completes the job; an error response halts it and still shows one prompt.
    QCOMPARE(completed.count(), errorResponse ? 0 : 1);
    QCOMPARE(m_prompt->entries().size(), errorResponse ? 1 : 0);
}

void TestJobs::testErrorResponseKeepsList()
{
    fakemarket::Fault limited;
    limited.kind = fakemarket::Fault::ErrorResponse;
    limited.code = u"15"_s;
    limited.msg = u"Remote service error"_s;
    limited.subCode = u"isv.call-limited"_s;
    limited.subMsg = u"调用太频繁"_s;
    m_market->failCall(ListMethod, 2, limited);
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s, u"5200000003"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait());
    // Message, sub-code and sub-message are joined by commas after the prefix; the numeric code
    // does not appear when a message is present.
    QCOMPARE(m_prompt->texts(), QStringList{u"下载失败.\r\n错误原因: Remote service error,isv.call-limited,调用太频繁"_s});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    // The failed entry and the one after it stay listed; only the first was processed.
    QCOMPARE(job->JobList, (QStringList{u"5200000002"_s, u"5200000003"_s}));
    QCOMPARE(job->itemsRead, 1);
    QVERIFY(!m_ctx->sourceBusy().isVisible());
    // Gives a stray request time to arrive, confirming nothing is sent after the halt.
    QTest::qWait(50);
    QCOMPARE(m_market->requests().size(), 2);
}

void TestJobs::testImmediateRetry_data()
{
    QTest::addColumn<bool>("planRuns");
    QTest::newRow("by hand") << false;
    QTest::newRow("in a sync plan") << true;
}

void TestJobs::testImmediateRetry()
{
    QFETCH(bool, planRuns);
    m_ctx->syncPlan().setRunning(planRuns);
    QSignalSpy restarts(&m_ctx->syncPlan(), &SyncPlanState::intervalRestarted);
    // More faults than the job will use, so every attempt fails.
    m_market->failNext(10, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s}, TopJob::RetryPolicy::Immediate);
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait(20000));
    // Five attempts and no countdown label: the immediate policy gives up after five.
    QCOMPARE(m_market->requests().size(), 5);
    // While a sync plan runs, failures restart its interval once per attempt instead of prompting.
    QCOMPARE(m_prompt->texts(), planRuns ? QStringList() : QStringList{Network});
    QCOMPARE(restarts.count(), planRuns ? 5 : 0);
    QVERIFY(!isBusy(*m_ctx));
    QVERIFY(m_retryTexts.isEmpty());
}

void TestJobs::testDebugViewShowsAnswers()
{
    m_ctx->debugLog().setVisible(true);
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    QVERIFY(completed.wait());
    // Each answer goes into the visible debug log exactly once.
    QCOMPARE(m_ctx->debugLog().text().count(u"<items_list_get_response>"_s), 1);
}

void TestJobs::testGatewayRefusesBadCredentials_data()
{
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown app key") << u"87654321"_s << u"0123456789abcdef0123456789abcdef"_s << u"Invalid app Key"_s;
    QTest::newRow("wrong secret") << u"12345678"_s << u"ffffffffffffffffffffffffffffffff"_s << u"Invalid signature"_s;
}

void TestJobs::testGatewayRefusesBadCredentials()
{
    QFETCH(QString, appKey);
    QFETCH(QString, secret);
    QFETCH(QString, reason);
    m_ctx->app().AppKey = appKey;
    m_ctx->app().AppSecret = secret;
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait());
    // With no sub-code or sub-message, the reason is followed by two empty comma-separated fields.
    QCOMPARE(m_prompt->texts(), QStringList{u"下载失败.\r\n错误原因: "_s + reason + u",,"_s});
    // The simulator judged the first request's signature invalid for both rows.
    QVERIFY(!m_market->requests().first().signValid);
}

void TestJobs::testErrorResponseWithoutReasonShowsCode()
{
    fakemarket::Fault bare;
    bare.code = u"27"_s;
    // Only the code is set, so the message falls back to a caption built from the code.
    m_market->failNext(1, bare);
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait());
    QCOMPARE(m_prompt->texts(), QStringList{u"下载失败.\r\n错误原因: 错误代码 27,,"_s});
}

void TestJobs::testCancelledJobStaysCancelledWhenAnotherStarts()
{
    m_market->failNext(1, fault(fakemarket::Fault::Http500));
    auto cancelled = makeJob({u"5200000001"_s});
    QSignalSpy halted(cancelled.get(), &TopJob::halted);
    QVERIFY(cancelled->start());
    QTRY_VERIFY(cancelled->isWaitingForRetry());
    cancelled->cancel();

    auto other = makeJob({u"5200000002"_s});
    QSignalSpy completed(other.get(), &TopJob::completed);
    QVERIFY(other->start());
    QVERIFY(completed.wait());
    // Well past the cancelled job's countdown: it never shows its panel or sends again.
    QTest::qWait(800);
    QCOMPARE(halted.count(), 1);
    QCOMPARE(m_market->requests().size(), 2);
    QCOMPARE(m_market->requests().at(1).params.value(u"num_iids"_s), u"5200000002"_s);
    QCOMPARE(cancelled->RetryCount, 0);
    QVERIFY(!isBusy(*m_ctx));
}

void TestJobs::testRestartStopsTheOldCountdown()
{
    m_market->failNext(1, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    QTRY_VERIFY(job->isWaitingForRetry());
    job->cancel();
    // A new run of the same job: the countdown of the cancelled run must not send a second request.
    QVERIFY(job->start());
    QVERIFY(!job->isWaitingForRetry());
    QVERIFY(completed.wait());
    QTest::qWait(800);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(m_market->requests().size(), 2);
    QCOMPARE(job->itemsRead, 1);
}

void TestJobs::testAnotherJobWaitsForTheAnswerOfACancelledOne()
{
    // The late answer arrives 300 ms after the request, well after cancel has already run.
    fakemarket::Fault late = fault(fakemarket::Fault::Late);
    late.delayMs = 300;
    m_market->failNext(1, late);
    auto cancelled = makeJob({u"5200000001"_s, u"5200000003"_s});
    QSignalSpy halted(cancelled.get(), &TopJob::halted);
    QVERIFY(cancelled->start());
    cancelled->cancel();
    // Cancel hides the panel at once, before the in-flight answer arrives.
    QVERIFY(!cancelled->panel().isVisible());
    auto other = makeJob({u"5200000002"_s});
    QSignalSpy completed(other.get(), &TopJob::completed);
    // The cancelled job's answer is on its way: the other job starts once it has been processed.
    QVERIFY(other->start());
    // start succeeds but the job is queued rather than running until the cancelled job's answer is
    // handled.
    QVERIFY(!other->isRunning());
    QVERIFY(completed.wait());
    QCOMPARE(halted.size(), 1);
    // The late answer is processed, not dropped: one item read and one entry done, but its second
    // entry is never sent.
    QCOMPARE(cancelled->itemsRead, 1);
    QCOMPARE(cancelled->JobDone, 1);
    QCOMPARE(other->itemsRead, 1);
    QCOMPARE(m_market->requests().size(), 2);
    QCOMPARE(m_market->requests().at(1).params.value(u"num_iids"_s), u"5200000002"_s);
    QVERIFY(!m_ctx->debugLog().text().contains(u"已丢弃"_s));
    QVERIFY(m_prompt->entries().isEmpty());
}

void TestJobs::testReplacedChannelDropsLateAnswer()
{
    // The answer comes after the client gave up (10 s, scaled): the channel is replaced and the entry sent
    // again; the late answer of the first request must never be processed as well.
    fakemarket::Fault late = fault(fakemarket::Fault::Late);
    // An 800 ms delay is past the scaled client time-out, so the client gives up and the channel
    // sends the entry again.
    late.delayMs = 800;
    m_market->failNext(1, late);
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    QVERIFY(completed.wait(20000));
    // Leaves time for the first, late answer to arrive; it must not add a second read or
    // completion.
    QTest::qWait(600);
    QCOMPARE(job->itemsRead, 1);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(m_market->requests().size(), 2);
}

void TestJobs::testShopChangingRequestGoesOutOnce_data()
{
    QTest::addColumn<int>("resend");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("completes");
    QTest::newRow("ordinary channel: the client sends again") << int(TopChannel::Resend::ByClient) << 2 << true;
    QTest::newRow("shop-changing channel: once") << int(TopChannel::Resend::Never) << 1 << false;
}

void TestJobs::testShopChangingRequestGoesOutOnce()
{
    QFETCH(int, resend);
    QFETCH(int, requests);
    QFETCH(bool, completes);
    // The simulator reads the request and closes the connection without an answer.
    m_market->failNext(1, fault(fakemarket::Fault::Drop));
    // Message-only policy keeps the job from starting a countdown, so only the channel's own
    // resend can add a request.
    auto job = std::make_unique<ListJob>(*m_ctx, QStringList{u"5200000001"_s}, TopJob::RetryPolicy::MessageOnly,
                                         nullptr, TopChannel::Resend(resend));
    QSignalSpy completed(job.get(), &TopJob::completed);
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QTRY_VERIFY(completed.count() + halted.count() == 1);
    // A short wait catches any further request sent after the job ended.
    QTest::qWait(100);
    QCOMPARE(m_market->requests().size(), requests);
    QCOMPARE(completed.count() == 1, completes);
    // A channel that never resends halts the job with the network message; the ordinary one
    // completes quietly.
    QCOMPARE(m_prompt->texts(), completes ? QStringList() : QStringList{Network});
}

void TestJobs::testUnreadableAnswerEndsJob_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // Row bodies are malformed in different ways; each must make the second answer unreadable.
    QTest::newRow("truncated") << QByteArray("<items_list_get_response><items><item><num>1</item>")
                               << QByteArray("text/xml;charset=UTF-8");
    QTest::newRow("HTML page") << QByteArray("<html><body>502 Bad Gateway<br></body></html>")
                               << QByteArray("text/html");
    QTest::newRow("not UTF-8") << QByteArray(
        "<items_list_get_response><title>\xff\xfe</title></items_list_get_response>")
                               << QByteArray("text/xml;charset=UTF-8");
    QTest::newRow("bytes GBK lacks") << QByteArray(
        "<items_list_get_response><title>\xc4\xe3\xff</title></items_list_get_response>")
                                     << QByteArray("text/xml;charset=GBK");
}

void TestJobs::testUnreadableAnswerEndsJob()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    fakemarket::Fault raw = fault(fakemarket::Fault::Raw);
    raw.body = body;
    raw.contentType = contentType;
    // Only the second call gets the raw body, so the first entry is read normally before the
    // failure.
    m_market->failCall(ListMethod, 2, raw);
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s, u"5200000003"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    // Never a silent, frozen panel: the job ends with a message and hides it.
    QVERIFY(halted.wait());
    QCOMPARE(m_prompt->entries().size(), 1);
    QVERIFY2(m_prompt->last().text.startsWith(u"下载失败.\r\n错误原因: 返回的数据无法读取: "_s),
             qPrintable(m_prompt->last().text));
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    QVERIFY(!m_ctx->sourceBusy().isVisible());
    // The unreadable answer still reaches the debug log.
    QVERIFY(!m_ctx->debugLog().text().isEmpty());
    QCOMPARE(job->itemsRead, 1);
    QCOMPARE(job->discarded, 1);
    // The failing entry and the one after it stay in the list, and the pending work is discarded
    // once.
    QCOMPARE(job->JobList.size(), 2);
}

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
