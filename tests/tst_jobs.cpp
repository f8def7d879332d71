#include "FakeMarket.h"
#include "app/AppContext.h"
#include "app/Timing.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestContext.h"
#include "top/FlattenXml.h"
#include "top/TopJob.h"
#include "top/TopMethods.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString ListMethod = u"taobao.items.list.get"_s;
const QString Network = u"网络通讯错误,请稍候重试."_s;

// A job over item ids: one items.list.get per entry, counting the items it reads.
class ListJob : public TopJob
{
public:
    ListJob(AppContext& ctx, QStringList entries, RetryPolicy retry)
        : TopJob(ctx, {Panel::First, 200, 10000, retry, true, true})
        , m_entries(std::move(entries))
    {
    }

    int itemsRead = 0;

protected:
    QStringList buildJobList() override { return m_entries; }
    QString progressCaption(int percent) const override
    {
        return u"正在下载源宝贝库存数据...("_s + QString::number(percent) + u"%)"_s;
    }
    TopCall callFor(const QString& entry) const override
    {
        return TopMethods::taobao_items_list_get(entry, SessionUse::Never);
    }
    bool processAnswer() override
    {
        itemsRead
            += static_cast<int>(FlattenXml::readItemBlocks(FlattenXml::FlattenXml(ctx().app().ResponseText)).size());
        return true;
    }
    void finish() override
    {
        panel().setCaption(u"下载完毕"_s);
        panel().hide();
    }
    QString errorPrefix(const QString&) const override { return u"下载失败."_s; }

private:
    QStringList m_entries;
};

fakemarket::Fault fault(fakemarket::Fault::Kind kind)
{
    fakemarket::Fault f;
    f.kind = kind;
    return f;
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
    void testErrorResponseKeepsList();
    void testImmediateRetry_data();
    void testImmediateRetry();
    void testDebugViewShowsAnswers();
    void testGatewayRefusesBadCredentials_data();
    void testGatewayRefusesBadCredentials();

private:
    std::unique_ptr<ListJob> makeJob(QStringList entries, TopJob::RetryPolicy retry = TopJob::RetryPolicy::Countdown);
    QStringList captionsDuring(ListJob& job, QSignalSpy& done);

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    QStringList m_captions;
    QStringList m_retryTexts;
};

void TestJobs::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    m_market->setStallMs(3000);
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()));
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
    m_test->useTestApp();
    m_captions.clear();
    m_retryTexts.clear();
    for (BusyPanel* panel : {&m_ctx->busy1(), &m_ctx->busy2()}) {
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
    QCOMPARE(m_captions,
             (QStringList{u"正在下载源宝贝库存数据...(0%)"_s, u"正在下载源宝贝库存数据...(33%)"_s,
                          u"正在下载源宝贝库存数据...(67%)"_s, u"下载完毕"_s}));
    QCOMPARE(m_market->requests().size(), 3);
    QCOMPARE(m_market->requests().at(1).params.value(u"num_iids"_s), u"5200000002"_s);
    QVERIFY(m_market->requests().at(1).signValid);
    QCOMPARE(job->itemsRead, 3);
    QVERIFY(!m_ctx->isBusy());
    QCOMPARE(m_ctx->job().JobDone, 3);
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
    QVERIFY(completed.wait(20000));
    QCOMPARE(m_retryTexts.first(), u"重试 = 10"_s);
    QVERIFY(m_retryTexts.contains(u"重试 = 1"_s));
    QVERIFY(!m_ctx->busy1().isRetryVisible());
    QCOMPARE(job->itemsRead, 1);
    QVERIFY(m_prompt->entries().isEmpty());
    QVERIFY(m_ctx->job().RetryCount >= 1);
}

void TestJobs::testSixthFailureGivesUp()
{
    // The first entry fails five times and then succeeds; the next failure ends the job at once.
    for (int call = 1; call <= 5; ++call)
        m_market->failCall(ListMethod, call, fault(fakemarket::Fault::Http500));
    m_market->failCall(ListMethod, 7, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait(20000));
    QCOMPARE(m_ctx->job().RetryCount, 5);
    QCOMPARE(m_ctx->job().JobDone, 1);
    QCOMPARE(m_ctx->job().JobList, QStringList{u"5200000002"_s});
    QCOMPARE(m_prompt->texts(), QStringList{Network});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QVERIFY(!m_ctx->isBusy());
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
    // What the panel's "取消" does.
    m_ctx->job().CancelFlag = true;
    m_ctx->busy1().hide();
    QVERIFY(halted.wait());
    QVERIFY(!m_ctx->busy1().isVisible());
    QVERIFY(!m_ctx->busy1().isRetryVisible());
    QTest::qWait(100);
    QCOMPARE(m_market->requests().size(), 1);
}

void TestJobs::testCancelWhileLastRequestInFlight()
{
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    m_ctx->job().CancelFlag = true;
    m_ctx->busy1().hide();
    QVERIFY(completed.wait());
    QCOMPARE(job->itemsRead, 1);
}

void TestJobs::testErrorResponseKeepsList()
{
    fakemarket::Fault limited;
    limited.kind = fakemarket::Fault::ErrorResponse;
    limited.code = u"7"_s;
    limited.msg = u"App Call Limited"_s;
    limited.subCode = u"isv.call-limited"_s;
    limited.subMsg = u"调用太频繁"_s;
    m_market->failCall(ListMethod, 2, limited);
    auto job = makeJob({u"5200000001"_s, u"5200000002"_s, u"5200000003"_s});
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait());
    QCOMPARE(m_prompt->texts(), QStringList{u"下载失败.\r\n错误原因: App Call Limited,isv.call-limited,调用太频繁"_s});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
    QCOMPARE(m_ctx->job().JobList, (QStringList{u"5200000002"_s, u"5200000003"_s}));
    QCOMPARE(job->itemsRead, 1);
    QVERIFY(!m_ctx->busy1().isVisible());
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
    m_market->failNext(10, fault(fakemarket::Fault::Http500));
    auto job = makeJob({u"5200000001"_s}, TopJob::RetryPolicy::Immediate);
    QSignalSpy halted(job.get(), &TopJob::halted);
    QVERIFY(job->start());
    QVERIFY(halted.wait(20000));
    QCOMPARE(m_market->requests().size(), 5);
    QCOMPARE(m_prompt->texts(), planRuns ? QStringList() : QStringList{Network});
    QCOMPARE(restarts.count(), planRuns ? 5 : 0);
    QVERIFY(!m_ctx->isBusy());
    QVERIFY(m_retryTexts.isEmpty());
}

void TestJobs::testDebugViewShowsAnswers()
{
    m_ctx->debugLog().setVisible(true);
    auto job = makeJob({u"5200000001"_s});
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(job->start());
    QVERIFY(completed.wait());
    QVERIFY(m_ctx->debugLog().text().contains(u"<items_list_get_response>"_s));
    QCOMPARE(m_ctx->app().ResponseText.count(u"<items_list_get_response>"_s), 1);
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
    QCOMPARE(m_prompt->texts(), QStringList{u"下载失败.\r\n错误原因: "_s + reason + u",,"_s});
    QVERIFY(!m_market->requests().first().signValid);
}

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
