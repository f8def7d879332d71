// The sync plan against its real jobs and the marketplace simulator, with time scaled down: the start
// checks, the interval counted in plan ticks, the hints of a run, cancel, the stalls and the postponement
// under a modal window; then the settings dialog, the tray adapter and the main window's entries.
#include "FakeMarket.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "common/SyncPlanState.h"
#include "common/Timing.h"
#include "operations/StockUploadJob.h"
#include "source/SourceDownloadJob.h"
#include "store/RunLog.h"
#include "store/SendJournal.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/NamedChild.h"
#include "support/NoticeSettingsRun.h"
#include "support/TestContext.h"
#include "sync/NoticeSender.h"
#include "sync/NoticeSettings.h"
#include "sync/RunLogList.h"
#include "sync/RunLogWindow.h"
#include "sync/RunRecorder.h"
#include "sync/SyncPlan.h"
#include "sync/SyncTray.h"
#include "sync/TfrmSyncConfig.h"
#include "target/ComparisonSelectors.h"
#include "target/HeldRows.h"
#include "target/TargetArea.h"
#include "target/TargetColumns.h"
#include "target/TargetPane.h"
#include "target/TargetRow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace Qt::StringLiterals;
using State = SyncPlan::State;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
// The account selector's text; the API record holds Shop, so a hint naming Shop read the wrong one.
const QString SelectorText = u"测试帐号"_s;
const QString OldTime = u"2026/01/01 00:00:00"_s;
const QString StartTime = u"2026/12/16 09:30:00"_s; // the mock clock's time
constexpr qint64 FirstSource = 6100000001;
constexpr int SourceItems = 21; // two requests of the source download
constexpr qint64 SkuItem = 8000000001;
constexpr qint64 PlainItem = 8000000002;
const QString ListMethod = u"taobao.items.list.get"_s;
const QString UploadMethod = u"taobao.item.quantity.update"_s;
// A plan tick of one second passes in 5 ms; the HTTP time-out of 10 s in 50 ms.
constexpr double TimeScale = 0.005;

const QString Running = u"同步计划状态: 执行中...(测试帐号)"_s;
const QString SelectItems = u"请至\"设置同步计划\",选择同步项."_s;
const QString IntervalTooShort = u"同步间隔至少为1分钟,请至\"设置同步计划\"修改."_s;
const QString NoSources = u"没有配置下载源,请进入<配置源下载源>进行配置勾选"_s;
const QString Login = u"由于上传目标店铺最新库存数量,需要有店铺的管理权限,请先\"登录\"店铺帐号."_s;
const QString NoTargets = u"请先通过\"下载目标店铺宝贝列表\"进行初始化目标店铺宝贝列表."_s;
const QString DownloadDone = u"完成\"下载源宝贝库存数据\",请确认."_s;

fakemarket::Fault errorResponse()
{
    fakemarket::Fault fault;
    fault.kind = fakemarket::Fault::ErrorResponse;
    fault.code = u"15"_s;
    fault.msg = u"Remote service error"_s;
    return fault;
}

QString waiting(int interval)
{
    return u"同步计划状态:等待中...(间隔:"_s + QString::number(interval) + u"分钟)-"_s + SelectorText;
}

// A source shop of 21 items and the own shop: an item with a SKU and one without.
QByteArray catalogue()
{
    QJsonArray sources;
    for (int i = 0; i < SourceItems; ++i) {
        sources.append(QJsonObject{{u"num_iid"_s, FirstSource + i},
                                   {u"title"_s, u"源宝贝 %1"_s.arg(i + 1)},
                                   {u"outer_id"_s, u"S%1"_s.arg(i + 1)},
                                   {u"num"_s, 5},
                                   {u"price"_s, u"10.00"_s}});
    }
    const QJsonArray own{
        QJsonObject{
            {u"num_iid"_s, SkuItem},
            {u"title"_s, u"纯棉T恤"_s},
            {u"outer_id"_s, u"T1"_s},
            {u"price"_s, u"59.00"_s},
            {u"skus"_s,
             QJsonArray{QJsonObject{
                 {u"sku_id"_s, 901}, {u"properties"_s, u"1:1"_s}, {u"quantity"_s, 4}, {u"price"_s, u"59.00"_s}}}}},
        QJsonObject{{u"num_iid"_s, PlainItem},
                    {u"title"_s, u"马克杯"_s},
                    {u"outer_id"_s, u"B1"_s},
                    {u"num"_s, 25},
                    {u"price"_s, u"12.50"_s}}};
    const QJsonArray shops{QJsonObject{{u"nick"_s, u"源头店"_s}, {u"items"_s, sources}},
                           QJsonObject{{u"nick"_s, Shop}, {u"items"_s, own}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}, {u"sessions"_s, sessions}}).toJson();
}
} // namespace

class TestSyncPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testStartChecks_data();
    void testStartChecks();
    void testRunsOneIntervalApart();
    void testOneHalfOnly_data();
    void testOneHalfOnly();
    void testNothingCheckedWaitsAgain();
    void testHeldRowNamedOnce();
    void testUsersUploadIsNoStep();
    void testUploadWaitsForTargetList();
    void testCancelDuringUpload();
    void testRunEndings_data();
    void testRunEndings();
    void testGuardHoldsPlansUpload();
    void testResumesAfterRestart();
    void testUsersRunsInLog();
    void testDailySummary();
    void testNoticesReachTheRobot_data();
    void testNoticesReachTheRobot();
    void testNetworkGiveUpRunsAgainAtNextInterval();
    void testRestartWait();
    void testModalWindowPostponesRun_data();
    void testModalWindowPostponesRun();

    void testSettingsDialog_data();
    void testSettingsDialog();
    void testTrayFollowsPlan();
    void testMainWindowEntries();

private:
    void configure(const QString& interval, const QString& download, const QString& upload);
    void addSources(int tag = 0);
    int addTargetRow(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity, bool checked = true);
    bool waitForStates(int count, int timeoutMs = 30000);
    int tickMs() const { return m_ctx->timing().scaled(1000); }
    QStringList methods() const;
    int shopQuantity(qint64 numIid, const QString& skuId) const;

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<ReportListModel> m_list;
    std::unique_ptr<ComparisonSelectors> m_selectors;
    std::unique_ptr<SourceDownloadJob> m_download;
    std::unique_ptr<StockUploadJob> m_upload;
    std::unique_ptr<SyncPlan> m_plan;
    bool m_sessionHeld = true;
    bool m_modalOpen = false;
    // What the plan told: its ticks, each state with the ticks counted when it was entered, its hints and
    // its animation.
    int m_ticks = 0;
    QList<std::pair<State, int>> m_states;
    QStringList m_hints;
    QList<bool> m_animation;
};

void TestSyncPlan::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(catalogue(), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), TimeScale);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_ctx->app().UserNick = Shop;
    m_ctx->app().SessionKey = Session;
    const Params& params = m_ctx->store().params();
    params.SetParam(ParamNo::SourceUpdateTime, OldTime);
    params.SetParam(ParamNo::TargetUpdateTime, OldTime);
    params.SetParam(ParamNo::StockMode, u"0"_s);
    params.EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s);

    m_list = std::make_unique<ReportListModel>(TargetColumns::targetList(), ReportListModel::Options{true, true});
    m_selectors = std::make_unique<ComparisonSelectors>(*m_ctx);
    m_selectors->load();
    m_download = std::make_unique<SourceDownloadJob>(*m_ctx);
    m_upload = std::make_unique<StockUploadJob>(*m_ctx, *m_list, *m_selectors);

    m_sessionHeld = true;
    m_modalOpen = false;
    SyncPlan::Seams seams;
    seams.accountText = [] { return SelectorText; };
    seams.uploadEnabled = [this] { return m_sessionHeld; };
    seams.modalWindowOpen = [this] { return m_modalOpen; };
    m_plan = std::make_unique<SyncPlan>(*m_ctx, seams);
    m_plan->setJobs(*m_download, *m_upload, {});

    m_ticks = 0;
    m_states.clear();
    m_hints.clear();
    m_animation.clear();
    connect(m_plan.get(), &SyncPlan::ticked, this, [this] { ++m_ticks; });
    connect(m_plan.get(), &SyncPlan::stateChanged, this, [this](State state) { m_states.append({state, m_ticks}); });
    connect(m_plan.get(), &SyncPlan::hintChanged, this, [this](const QString& hint) { m_hints << hint; });
    connect(m_plan.get(), &SyncPlan::animationChanged, this, [this](bool on) { m_animation << on; });
}

void TestSyncPlan::cleanup()
{
    m_plan.reset();
    m_upload.reset();
    m_download.reset();
    m_selectors.reset();
    m_list.reset();
    m_test.reset();
    m_market.reset();
}

void TestSyncPlan::configure(const QString& interval, const QString& download, const QString& upload)
{
    const Params& params = m_ctx->store().params();
    params.storeParam(ParamNo::SyncInterval, interval);
    params.storeParam(ParamNo::SyncDownload, download);
    params.storeParam(ParamNo::SyncUpload, upload);
}

void TestSyncPlan::addSources(int tag)
{
    for (int i = 0; i < SourceItems; ++i) {
        SqlUtil::exec(m_test->db(), u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (?, 1, 1, ?)"_s,
                      {tag, QString::number(FirstSource + i)});
    }
}

int TestSyncPlan::addTargetRow(qint64 numIid, const QString& skuId, int quantity, int sourceQuantity, bool checked)
{
    using namespace TargetRow;
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object (UserID, title, num_iid, sku_id, num, bCheck) VALUES (?, 'T', ?, ?, ?, 1)"_s,
                  {Shop, QString::number(numIid), skuId, quantity});
    ListRow row;
    for (int c = 0; c < CellCount; ++c)
        row.cells << QString();
    row.cells[Account] = Shop;
    row.cells[Title] = u"T"_s;
    row.cells[Quantity] = QString::number(quantity);
    row.cells[SourceQuantity] = QString::number(sourceQuantity);
    row.cells[NumIid] = QString::number(numIid);
    row.cells[SkuId] = skuId;
    row.key = SqlUtil::scalar(m_test->db(), u"SELECT MAX(Uniqid) FROM TB_Object"_s).toLongLong();
    row.checked = checked;
    QList<ListRow> rows = m_list->rows();
    rows << row;
    m_list->setRows(rows);
    return static_cast<int>(rows.size()) - 1;
}

bool TestSyncPlan::waitForStates(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_states.size() >= count; }, timeoutMs);
}

QStringList TestSyncPlan::methods() const
{
    QStringList sent;
    for (const fakemarket::LoggedRequest& request : m_market->requests())
        sent << request.method;
    return sent;
}

int TestSyncPlan::shopQuantity(qint64 numIid, const QString& skuId) const
{
    return m_market->catalogue().quantityOf(numIid, skuId);
}

void TestSyncPlan::testStartChecks_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("entries"); // the checked item-list entries: "none", "source", "target"
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("targetRows");
    QTest::addColumn<QString>("warning"); // empty: the plan starts

    QTest::newRow("nothing to sync") << u"5"_s << u"0"_s << u"0"_s << u"source"_s << true << true << SelectItems;
    QTest::newRow("a flag is set only by exactly 1")
        << u"5"_s << u" 1"_s << u"yes"_s << u"source"_s << true << true << SelectItems;
    QTest::newRow("no checked entry with an item id")
        << u"5"_s << u"1"_s << u"1"_s << u"none"_s << true << true << NoSources;
    QTest::newRow("the entries are checked before the login")
        << u"5"_s << u"1"_s << u"1"_s << u"none"_s << false << false << NoSources;
    QTest::newRow("upload without a session, even with the download")
        << u"5"_s << u"1"_s << u"1"_s << u"source"_s << false << true << Login;
    QTest::newRow("the session before the target rows")
        << u"5"_s << u"0"_s << u"1"_s << u"source"_s << false << false << Login;
    QTest::newRow("upload without target rows")
        << u"5"_s << u"1"_s << u"1"_s << u"source"_s << true << false << NoTargets;
    QTest::newRow("download only needs no session")
        << u"5"_s << u"1"_s << u"0"_s << u"source"_s << false << false << QString();
    QTest::newRow("an interval of 0 minutes would never come")
        << u"0"_s << u"1"_s << u"1"_s << u"source"_s << true << true << IntervalTooShort;
    QTest::newRow("an interval that is no whole number")
        << u"3分钟"_s << u"1"_s << u"0"_s << u"source"_s << true << true << IntervalTooShort;
    QTest::newRow("a typed negative interval")
        << u"-3"_s << u"1"_s << u"0"_s << u"source"_s << true << true << IntervalTooShort;
    QTest::newRow("entries of the target list count")
        << u"5"_s << u"1"_s << u"1"_s << u"target"_s << true << true << QString();
}

void TestSyncPlan::testStartChecks()
{
    QFETCH(QString, interval);
    QFETCH(QString, download);
    QFETCH(QString, upload);
    QFETCH(QString, entries);
    QFETCH(bool, session);
    QFETCH(bool, targetRows);
    QFETCH(QString, warning);
    configure(interval, download, upload);
    if (entries == u"none"_s) {
        // Unchecked, or checked without an item id: a download would ask for nothing.
        SqlUtil::exec(m_test->db(),
                      u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 0, '61'), "
                      u"(0, 1, 1, '  '), (1, 1, 1, '')"_s);
    } else {
        addSources(entries == u"target"_s ? 1 : 0);
    }
    m_sessionHeld = session;
    if (targetRows)
        addTargetRow(PlainItem, QString(), 25, 30);
    QSignalSpy listRequested(m_plan.get(), &SyncPlan::targetListRequested);
    QSignalSpy trayShown(m_plan.get(), &SyncPlan::trayShownChanged);
    QSignalSpy minimise(m_plan.get(), &SyncPlan::windowMinimiseRequested);

    const bool started = m_plan->start();

    QCOMPARE(started, warning.isEmpty());
    QCOMPARE(m_ctx->syncPlan().isRunning(), started);
    QCOMPARE(listRequested.size(), started ? 1 : 0);
    QCOMPARE(minimise.size(), started ? 1 : 0);
    QCOMPARE(trayShown.size(), started ? 1 : 0);
    if (started) {
        QCOMPARE(m_plan->state(), State::Waiting);
        QCOMPARE(m_plan->hint(), waiting(5));
        QVERIFY(m_test->prompt().entries().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return m_ticks >= 1; }));
        QCOMPARE(m_plan->secondsWaited(), m_ticks);
    } else {
        QCOMPARE(m_plan->state(), State::Inactive);
        QCOMPARE(m_test->prompt().texts(), QStringList{warning});
        QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);
        QCOMPARE(m_test->prompt().last().title, u"提示"_s);
    }
}

void TestSyncPlan::testRunsOneIntervalApart()
{
    configure(u"5"_s, u"1"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    addTargetRow(SkuItem, u"901"_s, 4, 7);
    // The upload starts a minute after the download did: its time is stored as the target update time.
    connect(m_download.get(), &TopJob::completed, this, [this] { m_test->clock().advanceSecs(60); });
    // The second run is cancelled as soon as its download is on its way.
    connect(m_download.get(), &TopJob::started, this, [this] {
        if (m_ticks > 300)
            m_plan->cancel();
    });
    QSignalSpy downloadCompleted(m_download.get(), &TopJob::completed);
    QVERIFY(m_plan->start());
    // Settings changed while the plan runs wait for its next start.
    configure(u"1"_s, u"1"_s, u"0"_s);
    QVERIFY(waitForStates(6));

    const QList<std::pair<State, int>> states{{State::Waiting, 0},   {State::Downloading, 300}, {State::Uploading, 300},
                                              {State::Waiting, 300}, {State::Downloading, 600}, {State::Inactive, 600}};
    QCOMPARE(m_states, states);
    const QString uploaded = waiting(5) + u"\r\n完成下载:"_s + StartTime + u"\r\n完成上传:2026/12/16 09:31:00"_s;
    // The upload reads the shop before its first row: its progress starts at 0%.
    QCOMPARE(m_hints.mid(0, 8),
             (QStringList{waiting(5), Running, Running + u"\r\n正在下载源宝贝库存数据...(50%)"_s,
                          u"同步计划状态:(测试帐号)\r\n完成下载:"_s + StartTime + u"\r\n正在上传..."_s,
                          u"同步计划状态:执行中...(测试帐号)\r\n正在上传最新库存数量到目标店铺...(0%)"_s,
                          u"同步计划状态:执行中...(测试帐号)\r\n正在上传最新库存数量到目标店铺...(50%)"_s, uploaded,
                          Running}));
    QCOMPARE(m_animation, (QList<bool>{true, false, true, false}));
    QCOMPARE(shopQuantity(PlainItem, QString()), 30);
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 7);

    // The cancelled run's download goes on to its end and, with no plan to hand over to, reports itself.
    QVERIFY(QTest::qWaitFor([&] { return downloadCompleted.size() == 2; }, 20000));
    QCOMPARE(methods(),
             (QStringList{ListMethod, ListMethod, ListMethod, UploadMethod, UploadMethod, ListMethod, ListMethod}));
    QCOMPARE(m_test->prompt().texts(), QStringList{DownloadDone});
    QVERIFY(!m_ctx->syncPlan().isRunning());
    QCOMPARE(m_ticks, 600);
}

void TestSyncPlan::testOneHalfOnly_data()
{
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("doneLines");
    QTest::addColumn<State>("runState");
    // The download stores its start as NM 1 and the upload as NM 2; the other time stays the old one.
    QTest::newRow("download only") << u"1"_s << u"0"_s << QStringList{ListMethod, ListMethod}
                                   << u"\r\n完成下载:"_s + StartTime << State::Downloading;
    // The upload reads the shop right before its rows.
    QTest::newRow("upload only") << u"0"_s << u"1"_s << QStringList{ListMethod, UploadMethod, UploadMethod}
                                 << u"\r\n完成上传:"_s + StartTime << State::Uploading;
}

void TestSyncPlan::testOneHalfOnly()
{
    QFETCH(QString, download);
    QFETCH(QString, upload);
    QFETCH(QStringList, sent);
    QFETCH(QString, doneLines);
    QFETCH(State, runState);
    configure(u"1"_s, download, upload);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    addTargetRow(SkuItem, u"901"_s, 4, 7);
    QVERIFY(m_plan->start());
    QVERIFY(waitForStates(3));

    const QList<std::pair<State, int>> states{{State::Waiting, 0}, {runState, 60}, {State::Waiting, 60}};
    QCOMPARE(m_states, states);
    QCOMPARE(methods(), sent);
    QCOMPARE(m_hints.value(1), Running);
    QCOMPARE(m_plan->hint(), waiting(1) + doneLines);
    QCOMPARE(m_animation, (QList<bool>{true, false}));
    QVERIFY(m_test->prompt().entries().isEmpty());
    // The wait for the next run has begun.
    QVERIFY(QTest::qWaitFor([&] { return m_ticks > 60; }));
    QCOMPARE(m_plan->secondsWaited(), m_ticks - 60);
}

void TestSyncPlan::testNothingCheckedWaitsAgain()
{
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30, false);
    m_test->clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 42)));
    QVERIFY(m_plan->start());
    QVERIFY(waitForStates(3));

    const QList<std::pair<State, int>> states{{State::Waiting, 0}, {State::Uploading, 60}, {State::Waiting, 60}};
    QCOMPARE(m_states, states);
    // No question, no warning, no request; the upload line holds the time the plan looked.
    QVERIFY(m_test->prompt().entries().isEmpty());
    QVERIFY(m_market->requests().isEmpty());
    QCOMPARE(m_plan->hint(),
             waiting(1) + u"\r\n完成下载:"_s + OldTime + u"\r\n完成上传:"_s
                 + m_test->clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s));
    QCOMPARE(m_animation, (QList<bool>{true, false}));
    QVERIFY(QTest::qWaitFor([&] { return m_ticks > 60; }));
}

void TestSyncPlan::testHeldRowNamedOnce()
{
    // An increment of the row in doubt from an earlier upload: every run passes the row by, the first one
    // tells the seller which and why, without a box.
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    m_ctx->store().params().SetParam(ParamNo::StockMode, u"1"_s);
    m_selectors->load();
    const int row = addTargetRow(SkuItem, u"901"_s, 4, 3);
    const SendJournal journal(m_test->db());
    SendJournal::Entry doubt;
    doubt.runId = journal.beginRun(SendJournal::Stock, Shop, OldTime);
    doubt.account = Shop;
    doubt.kind = SendJournal::Stock;
    doubt.numIid = QString::number(SkuItem);
    doubt.skuId = u"901"_s;
    doubt.params = u"taobao.item.quantity.update?num_iid=1&quantity=3&type=2"_s;
    doubt.before = u"4"_s;
    doubt.intended = u"7"_s;
    doubt.rowKey = m_list->row(row).key;
    journal.settle(journal.record(doubt), SendJournal::State::Unknown, u"店铺当前 5"_s, OldTime);
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return m_ticks > 130; }, 30000));

    QCOMPARE(notified.size(), 1);
    QCOMPARE(notified.first().at(0).toString(), u"同步计划: 部分SKU未上传"_s);
    QVERIFY(notified.first().at(1).toString().startsWith(u"以下 1 个SKU本次未上传:"_s));
    QVERIFY(m_test->prompt().entries().isEmpty());
    QVERIFY(!methods().contains(UploadMethod));
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 4);
    QCOMPARE(m_plan->state(), State::Waiting);
    // Each run's entry says the row was held; only the first one's notice was sent.
    const QList<RunLog::Entry> log = RunLog(m_test->db()).entries();
    QVERIFY(log.size() >= 2);
    for (const RunLog::Entry& run : log) {
        QCOMPARE(run.ending, RunLog::Ending::DoubtHeld);
        QCOMPARE(run.held, 1);
        QCOMPARE(run.sent, 0);
    }
    QCOMPARE(log.last().notices, QStringList{u"同步计划: 部分SKU未上传"_s});
    m_plan->cancel();
}

void TestSyncPlan::testUsersUploadIsNoStep()
{
    // Between two runs the user uploads by hand: the plan keeps waiting, its hint keeps saying so, and the
    // upload's end neither ends nor advances a run.
    configure(u"5"_s, u"0"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    QVERIFY(m_plan->start());
    const QStringList hintsBefore = m_hints;
    QSignalSpy completed(m_upload.get(), &TopJob::completed);
    QVERIFY(m_upload->UploadClick());
    QVERIFY(completed.wait());
    QCOMPARE(shopQuantity(PlainItem, QString()), 30);
    QCOMPARE(m_plan->state(), State::Waiting);
    QCOMPARE(m_hints, hintsBefore);
    QCOMPARE(m_states, (QList<std::pair<State, int>>{{State::Waiting, 0}}));
    m_plan->cancel();
}

void TestSyncPlan::testUploadWaitsForTargetList()
{
    configure(u"1"_s, u"1"_s, u"1"_s);
    addSources();
    addTargetRow(SkuItem, u"901"_s, 4, 7);
    // The download's end asks for the target list, as the main window does; here it loads until the test
    // says it is done.
    QObject listLoad;
    connect(m_download.get(), &TopJob::completed, this,
            [&] { m_ctx->coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, &listLoad)); });
    QVERIFY(m_plan->start());

    // The upload waits for the list's rows.
    QVERIFY(waitForStates(3));
    QCOMPARE(m_plan->state(), State::Uploading);
    QTest::qWait(20 * tickMs());
    QCOMPARE(methods(), (QStringList{ListMethod, ListMethod}));
    QVERIFY(!m_upload->isRunning());

    m_ctx->coordinator().end(&listLoad);
    QVERIFY(waitForStates(4));
    QCOMPARE(m_plan->state(), State::Waiting);
    QCOMPARE(methods(), (QStringList{ListMethod, ListMethod, ListMethod, UploadMethod}));
    QCOMPARE(shopQuantity(SkuItem, u"901"_s), 7);
}

void TestSyncPlan::testCancelDuringUpload()
{
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    const int first = addTargetRow(PlainItem, QString(), 25, 30);
    const int second = addTargetRow(SkuItem, u"901"_s, 4, 7);
    QSignalSpy trayShown(m_plan.get(), &SyncPlan::trayShownChanged);
    QSignalSpy restore(m_plan.get(), &SyncPlan::windowRestoreRequested);
    QSignalSpy completed(m_upload.get(), &TopJob::completed);
    QSignalSpy handed(m_upload.get(), &TopJob::handedToSyncPlan);
    // Cancelled between the first row's answer and the second row's request.
    connect(m_upload.get(), &TopJob::progressShown, m_plan.get(), [this](const QString& caption) {
        if (caption.endsWith(u"(50%)"_s))
            m_plan->cancel();
    });
    QVERIFY(m_plan->start());
    QVERIFY(completed.wait(30000));

    QCOMPARE(m_states.last(), std::make_pair(State::Inactive, 60));
    QCOMPARE(trayShown.size(), 2);
    QCOMPARE(trayShown.last().first().toBool(), false);
    QCOMPARE(restore.size(), 1);
    // The upload went on to its end, and the plan did not take it back.
    QCOMPARE(methods(), (QStringList{ListMethod, UploadMethod, UploadMethod}));
    QVERIFY(!m_list->row(first).checked);
    QVERIFY(!m_list->row(second).checked);
    QVERIFY(handed.isEmpty());
    QVERIFY(!m_ctx->syncPlan().isRunning());
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(m_plan->hint(), u"同步计划状态:执行中...(测试帐号)\r\n正在上传最新库存数量到目标店铺...(50%)"_s);
    QCOMPARE(m_animation, (QList<bool>{true, false}));
    QTest::qWait(80 * tickMs());
    QCOMPARE(m_ticks, 60);
    QCOMPARE(m_plan->state(), State::Inactive);
}

void TestSyncPlan::testRunEndings_data()
{
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("method"); // answered with an error every time; empty: none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("after"); // what changes after the plan started: "unchecked" source entries or
                                        // "logged out"; empty for nothing
    QTest::addColumn<int>("requests"); // of the first run
    QTest::addColumn<bool>("held"); // the plan waits for the seller instead of running again
    QTest::addColumn<int>("ending"); // RunLog::Ending of the first run
    QTest::addColumn<QString>("reason"); // the notice's text (and the hint's line after the time)
    QTest::addColumn<QString>("detail"); // what the run would have shown in a box: in its log entry
    const QString noSources = u"没有配置源下载源,请进入<配置源下载源>进行配置勾选"_s;
    const QString failed = u"下载失败.\r\n错误原因: Remote service error,,"_s;
    const QString expired = u"上传库存失败.\r\n错误原因: Invalid session,,"_s;
    const QString relogin = u"\r\n请重新登录店铺帐号(或检查应用设置),登录后同步计划自动继续."_s;
    const int Failed = int(RunLog::Ending::Failed);
    QTest::newRow("download answered with an error")
        << u"1"_s << u"0"_s << ListMethod << u"15"_s << u"Remote service error"_s << QString() << 1 << false << Failed
        << failed << failed;
    QTest::newRow("download answer cut off") << u"1"_s << u"0"_s << ListMethod << u"cut"_s << QString() << QString()
                                             << 1 << false << Failed << QString() << QString();
    QTest::newRow("upload finds the session expired")
        << u"0"_s << u"1"_s << UploadMethod << u"27"_s << u"Invalid session"_s << QString() << 2 << true
        << int(RunLog::Ending::NeedsLogin) << expired + relogin << expired;
    QTest::newRow("download with nothing left to download")
        << u"1"_s << u"0"_s << QString() << QString() << QString() << u"unchecked"_s << 0 << false
        << int(RunLog::Ending::Skipped) << u"\"下载源宝贝库存数据\"未能开始\r\n"_s + noSources << noSources;
    QTest::newRow("upload after a log-out")
        << u"0"_s << u"1"_s << QString() << QString() << QString() << u"logged out"_s << 0 << true
        << int(RunLog::Ending::NeedsLogin) << Login << QString();
}

void TestSyncPlan::testRunEndings()
{
    QFETCH(QString, download);
    QFETCH(QString, upload);
    QFETCH(QString, method);
    QFETCH(QString, code);
    QFETCH(QString, msg);
    QFETCH(QString, after);
    QFETCH(int, requests);
    QFETCH(bool, held);
    QFETCH(int, ending);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    configure(u"1"_s, download, upload);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    if (code == u"cut"_s) {
        // A gateway hiccup: the answer breaks off.
        fakemarket::Fault cut;
        cut.kind = fakemarket::Fault::Raw;
        cut.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><items_list_get_response><items><item><num_iid>61";
        m_market->failNext(1, cut, method);
    } else if (!method.isEmpty()) {
        fakemarket::Fault failure;
        failure.code = code;
        failure.msg = msg;
        m_market->failNext(100, failure, method);
    }
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QSignalSpy restored(m_plan.get(), &SyncPlan::windowRestoreRequested);
    QSignalSpy hidden(m_plan.get(), &SyncPlan::windowMinimiseRequested);
    QVERIFY(m_plan->start());
    if (after == u"unchecked"_s)
        SqlUtil::exec(m_test->db(), u"UPDATE TB_URL SET bCheck = 0"_s);
    else if (after == u"logged out"_s)
        m_sessionHeld = false;
    QVERIFY(QTest::qWaitFor([&] { return !notified.isEmpty(); }, 30000));
    QCOMPARE(m_market->requests().size(), requests);
    // Not one box: a box on an unattended screen is seen by nobody.
    QVERIFY(m_test->prompt().entries().isEmpty());

    // The run log holds the run: its ending, its reason, and what it would have shown in a box.
    const QList<RunLog::Entry> log = RunLog(m_test->db()).entries();
    QCOMPARE(log.size(), 1);
    const RunLog::Entry& run = log.first();
    QVERIFY(run.byPlan);
    QCOMPARE(int(run.ending), ending);
    QCOMPARE(run.startedAt, StartTime);
    QCOMPARE(run.endedAt, StartTime);
    if (!reason.isEmpty()) {
        QCOMPARE(run.reason, reason);
        QCOMPARE(notified.first().at(1).toString(), held ? reason : reason + u"\r\n将在下次同步时间再试."_s);
    }
    QCOMPARE(run.details.contains(QString(detail).replace(u"\r\n"_s, u" "_s)), !detail.isEmpty());
    QCOMPARE(run.notices, QStringList{notified.first().at(0).toString()});
    QCOMPARE(notified.first().at(2).toLongLong(), run.id);

    if (held) {
        // Held for the seller: no request until a new login holds a session; then the plan goes on by itself.
        QCOMPARE(m_plan->state(), State::Stalled);
        // The window comes back for the login.
        QCOMPARE(restored.size(), 1);
        QCOMPARE(notified.first().at(0).toString(), u"同步计划已暂停"_s);
        QVERIFY(m_plan->hint().startsWith(u"同步计划已暂停 2026/12/16 09:30:00\r\n"_s));
        QTest::qWait(80 * tickMs());
        QCOMPARE(m_market->requests().size(), requests);
        QCOMPARE(m_plan->state(), State::Stalled);
        m_market->clearFaults();
        m_sessionHeld = true;
        m_ctx->app().SessionKey = Session + u"1"_s;
        m_market->addSession(m_ctx->app().SessionKey, Shop);
    } else {
        // Every later run is tried again, and the same trouble is not told again.
        QCOMPARE(notified.first().at(0).toString(), u"同步计划执行失败"_s);
        QVERIFY(QTest::qWaitFor([&] { return RunLog(m_test->db()).entries().size() >= 2; }, 30000));
        QCOMPARE(notified.size(), 1);
        m_market->clearFaults();
        SqlUtil::exec(m_test->db(), u"UPDATE TB_URL SET bCheck = 1"_s);
    }
    // Once the trouble is mended, the next run ends well and the seller hears that the plan recovered.
    QVERIFY(
        QTest::qWaitFor([&] { return RunLog(m_test->db()).entries().first().ending == RunLog::Ending::Done; }, 30000));
    QCOMPARE(notified.last().at(0).toString(), u"同步计划已恢复"_s);
    QVERIFY(m_test->prompt().entries().isEmpty());
    // Held, it brought the window back; going on, it puts it out of sight again.
    QCOMPARE(hidden.size(), held ? 2 : 1);
    m_plan->cancel();
    QVERIFY(!m_ctx->syncPlan().isRunning());
}

void TestSyncPlan::testGuardHoldsPlansUpload()
{
    // A stock-take in the source shop: twelve paired SKUs in stock read 0 at the source. The plan's upload is
    // held with nothing sent, the log and a notice say what it would have done, and the rows say why; the
    // user's 上传 states the same counts in its question.
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    QList<ListRow> rows;
    for (int i = 0; i < 12; ++i) {
        const QString code = u"G%1"_s.arg(i);
        addTargetRow(PlainItem, QString(), 5, 0);
        SqlUtil::exec(m_test->db(),
                      u"UPDATE TB_Object SET outer_id = ? WHERE Uniqid = (SELECT MAX(Uniqid) FROM TB_Object)"_s,
                      {code});
        SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source (num_iid, outer_id, num) VALUES ('1', ?, 0)"_s, {code});
    }
    m_upload->setPairing([] {
        Comparison::Options options;
        options.account = Shop;
        return options;
    });
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return !notified.isEmpty(); }, 30000));

    QCOMPARE(m_plan->state(), State::Waiting);
    QVERIFY(m_market->requests().isEmpty());
    QVERIFY(m_test->prompt().entries().isEmpty());
    const QString counts
        = u"将有 12 个SKU的库存变为0(现有库存的SKU共 12 个),共 12 个SKU的库存将改变(已关联的SKU共 12 个)."_s;
    QCOMPARE(notified.first().at(0).toString(), u"同步计划: 上传已暂停"_s);
    QVERIFY(notified.first().at(1).toString().contains(counts));
    const RunLog::Entry run = RunLog(m_test->db()).entries().first();
    QCOMPARE(run.ending, RunLog::Ending::GuardHeld);
    QCOMPARE(run.sent, 0);
    QCOMPARE(run.held, 12);
    for (const ListRow& row : m_list->rows())
        QCOMPARE(row.note, HeldRows::guardNote());
    // The shop sells meanwhile, so the next run counts differently: still the same trouble, not told again.
    SqlUtil::exec(m_test->db(), u"UPDATE TB_Object SET num = 0 WHERE outer_id = 'G0'"_s);
    QVERIFY(QTest::qWaitFor([&] { return RunLog(m_test->db()).entries().size() >= 2; }, 30000));
    QCOMPARE(RunLog(m_test->db()).entries().first().ending, RunLog::Ending::GuardHeld);
    QCOMPARE(notified.size(), 1);
    m_plan->cancel();
    SqlUtil::exec(m_test->db(), u"UPDATE TB_Object SET num = 5 WHERE outer_id = 'G0'"_s);

    // By hand: the question states the counts; No sends nothing.
    m_test->prompt().queue(false);
    m_upload->UploadClick();
    QCOMPARE(m_test->prompt().texts(), QStringList{counts + u"\r\n是否继续?"_s});
    QVERIFY(m_market->requests().isEmpty());
}

void TestSyncPlan::testResumesAfterRestart()
{
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    // The plan ran when the program was killed; at the next start no session is held yet.
    QVERIFY(m_plan->start());
    m_plan.reset();
    m_sessionHeld = false;
    const QString oldSession = m_ctx->app().SessionKey;
    m_ctx->app().SessionKey.clear();
    SyncPlan::Seams seams;
    seams.accountText = [] { return SelectorText; };
    seams.uploadEnabled = [this] { return m_sessionHeld; };
    m_plan = std::make_unique<SyncPlan>(*m_ctx, seams);
    m_plan->setJobs(*m_download, *m_upload, {});
    QVERIFY(m_plan->ranAtExit());
    QSignalSpy loginAsked(m_plan.get(), &SyncPlan::loginRequested);
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);

    // It asks for the login and waits; the seller hears of it only when the login does not come about by itself.
    QVERIFY(m_plan->resumeAtStart());
    QCOMPARE(m_plan->state(), State::Stalled);
    QCOMPARE(loginAsked.size(), 1);
    QVERIFY(notified.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !notified.isEmpty(); }, 30000));
    QCOMPARE(notified.size(), 1);
    QCOMPARE(notified.first().at(0).toString(), u"同步计划等待登录"_s);
    QCOMPARE(RunLog(m_test->db()).entries().first().ending, RunLog::Ending::NeedsLogin);
    QVERIFY(m_test->prompt().entries().isEmpty());

    // The login the program did by itself holds a new session: the plan runs at once and says it recovered.
    m_sessionHeld = true;
    m_ctx->app().SessionKey = oldSession;
    QVERIFY(QTest::qWaitFor([&] { return shopQuantity(PlainItem, QString()) == 30; }, 30000));
    QCOMPARE(notified.at(1).at(0).toString(), u"同步计划已恢复"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_plan->state() == State::Waiting; }, 30000));

    // Cancelled by the user, it does not come back.
    m_plan->cancel();
    QVERIFY(!m_plan->ranAtExit());
    QVERIFY(!m_plan->resumeAtStart());
}

void TestSyncPlan::testUsersRunsInLog()
{
    // The user's upload and download are entries of their own, not the plan's.
    configure(u"5"_s, u"1"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    RunRecorder recorder(*m_ctx, {m_download.get(), m_upload.get()});
    m_test->prompt().queue(true);
    QSignalSpy uploaded(m_upload.get(), &TopJob::completed);
    QVERIFY(m_upload->UploadClick());
    QVERIFY(uploaded.wait());
    QSignalSpy downloaded(m_download.get(), &TopJob::completed);
    QVERIFY(m_download->start());
    QVERIFY(downloaded.wait());

    const QList<RunLog::Entry> log = RunLog(m_test->db()).entries();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).what, m_download->work().name);
    QCOMPARE(log.at(0).items, SourceItems);
    QCOMPARE(log.at(0).skus, SourceItems);
    QCOMPARE(log.at(1).what, m_upload->work().name);
    QVERIFY(!log.at(1).byPlan);
    QCOMPARE(log.at(1).sent, 1);
    QCOMPARE(log.at(1).applied, 1);
    QCOMPARE(log.at(1).ending, RunLog::Ending::Done);
    QCOMPARE(log.at(1).endedAt, StartTime);
}

void TestSyncPlan::testDailySummary()
{
    // Asked for: the first run of a day sums up the days since the last summary, once.
    const Params& params = m_ctx->store().params();
    params.EnsureParam(ParamNo::NoticeDailySummary, u"1"_s, QString());
    params.storeParam(ParamNo::NoticeDailySummary, u"1"_s);
    params.EnsureParam(ParamNo::DailySummaryDay, u"2026/12/14"_s, QString());
    params.storeParam(ParamNo::DailySummaryDay, u"2026/12/14"_s);
    const RunLog log(m_test->db());
    const auto addRun = [&](const QString& startedAt, RunLog::Ending ending, int sent) {
        RunLog::Entry e;
        e.byPlan = true;
        e.startedAt = startedAt;
        e.ending = ending;
        e.sent = sent;
        e.applied = sent;
        log.begin(e);
    };
    addRun(u"2026/12/13 23:59:00"_s, RunLog::Ending::Failed, 0); // summed up before
    addRun(u"2026/12/14 08:00:00"_s, RunLog::Ending::Done, 3);
    addRun(u"2026/12/15 08:00:00"_s, RunLog::Ending::GaveUp, 0);
    addRun(u"2026/12/15 09:00:00"_s, RunLog::Ending::Done, 2);
    configure(u"1"_s, u"1"_s, u"0"_s);
    addSources();
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return !notified.isEmpty(); }, 30000));
    QCOMPARE(notified.first().at(0).toString(), u"同步计划日汇总 2026/12/14 - 2026/12/15"_s);
    QCOMPARE(notified.first().at(1).toString(),
             u"同步计划执行 3 次: 完成 2 次, 未完成 1 次.\r\n上传 5 个SKU: 已生效 5, 被拒绝 0; 暂缓 0 个SKU."_s);
    // Not again the same day.
    QVERIFY(QTest::qWaitFor([&] { return log.entries().size() >= 6; }, 30000));
    QCOMPARE(notified.size(), 1);
    m_plan->cancel();
}

void TestSyncPlan::testNoticesReachTheRobot_data()
{
    QTest::addColumn<QString>("path"); // of the simulator's robot
    QTest::addColumn<QString>("outcome"); // the line the run's entry keeps
    QTest::newRow("a robot that takes it") << u"ok"_s << u"同步计划执行失败: 已发送到通知地址"_s;
    QTest::newRow("a robot that is down: tried again, and logged")
        << u"fail/x"_s << u"同步计划执行失败: 通知发送失败"_s;
}

void TestSyncPlan::testNoticesReachTheRobot()
{
    QFETCH(QString, path);
    QFETCH(QString, outcome);
    NoticeSettings::Changes changes;
    changes.kind = NoticeKind::DingTalk;
    changes.address = m_market->robotUrl(path + u"?access_token=t0k"_s);
    QVERIFY(saveNoticeSettings(*m_test, changes));
    NoticeSender sender(*m_ctx);
    m_plan->setNoticeSender(&sender);

    configure(u"1"_s, u"1"_s, u"0"_s);
    addSources();
    m_market->failNext(100, errorResponse(), ListMethod);
    QVERIFY(m_plan->start());
    // Time runs fast here: an attempt may time out before the robot has it, so the posts are counted loosely (the
    // notice tests count them exactly).
    QVERIFY(QTest::qWaitFor([&] { return !m_market->robotNotices().isEmpty() && sender.isIdle(); }, 30000));
    QVERIFY(m_market->robotNotices().size() <= NoticeSender::Attempts);
    const QJsonObject body = QJsonDocument::fromJson(m_market->robotNotices().first().body).object();
    QCOMPARE(body.value(u"msgtype"_s).toString(), u"text"_s);
    QVERIFY(
        body.value(u"text"_s).toObject().value(u"content"_s).toString().startsWith(u"同步计划执行失败\n下载失败."_s));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList notices = RunLog(m_test->db()).entries().last().notices;
            return notices.size() == 1 && notices.first().startsWith(outcome);
        },
        30000));
    // The same trouble at the next run is not posted again; no box at any time.
    const qsizetype received = m_market->robotNotices().size();
    QVERIFY(QTest::qWaitFor([&] { return RunLog(m_test->db()).entries().size() >= 2; }, 30000));
    QVERIFY(sender.isIdle());
    QCOMPARE(m_market->robotNotices().size(), received);
    QVERIFY(m_test->prompt().entries().isEmpty());
    m_plan->cancel();
}

void TestSyncPlan::testNetworkGiveUpRunsAgainAtNextInterval()
{
    configure(u"1"_s, u"1"_s, u"0"_s);
    addSources();
    fakemarket::Fault failure;
    failure.kind = fakemarket::Fault::Http500;
    // The first run's download gives up after the sixth failure; the next run finds the network back.
    m_market->failNext(6, failure, ListMethod);
    QSignalSpy notified(m_plan.get(), &SyncPlan::notified);
    QVERIFY(m_plan->start());
    QVERIFY(QTest::qWaitFor([&] { return notified.size() == 1; }, 30000));
    QCOMPARE(m_plan->state(), State::Waiting);
    // No box that would wait for a click all night: the notice says it.
    QVERIFY(m_test->prompt().entries().isEmpty());
    QCOMPARE(notified.first().at(0).toString(), u"同步计划执行失败"_s);
    QCOMPARE(notified.first().at(1).toString(), u"网络通讯错误,请稍候重试.\r\n将在下次同步时间再试."_s);
    QCOMPARE(m_plan->hint(), waiting(1) + u"\r\n上次执行失败 2026/12/16 09:30:00: 网络通讯错误,请稍候重试."_s);
    QCOMPARE(RunLog(m_test->db()).entries().first().ending, RunLog::Ending::GaveUp);

    QVERIFY(QTest::qWaitFor([&] { return m_plan->hint().contains(u"完成下载:"_s + StartTime); }, 30000));
    QCOMPARE(m_plan->state(), State::Waiting);
    QCOMPARE(m_market->requests().size(), 6 + 2);
    // The run that worked again says so.
    QCOMPARE(notified.size(), 2);
    QCOMPARE(notified.last().at(0).toString(), u"同步计划已恢复"_s);
    m_plan->cancel();
}

void TestSyncPlan::testRestartWait()
{
    configure(u"1"_s, u"1"_s, u"0"_s);
    addSources();
    // No effect while no plan runs.
    m_ctx->syncPlan().restartInterval();
    QCOMPARE(m_plan->state(), State::Inactive);

    m_market->failNext(1, errorResponse());
    QVERIFY(m_plan->start());
    // The failed run is over: the plan waits again.
    QVERIFY(waitForStates(3));
    QCOMPARE(m_states.at(2), std::make_pair(State::Waiting, 60));
    QVERIFY(QTest::qWaitFor([&] { return m_ticks >= 90; }, 30000));

    // A transport error of the download by merchant code counts the interval again from zero.
    m_ctx->syncPlan().restartInterval();
    const int restartedAt = m_ticks;
    QCOMPARE(m_plan->state(), State::Waiting);
    QCOMPARE(m_plan->secondsWaited(), 0);
    QVERIFY(waitForStates(4));
    QCOMPARE(m_states.at(3), std::make_pair(State::Downloading, restartedAt + 60));
    QVERIFY(QTest::qWaitFor([&] { return !m_download->isRunning(); }, 30000));
}

void TestSyncPlan::testModalWindowPostponesRun_data()
{
    QTest::addColumn<int>("openAt"); // the tick from which a modal window is open
    QTest::addColumn<int>("closedAt"); // the tick from which it is closed again
    QTest::addColumn<int>("runAt");
    QTest::newRow("open across the due tick") << 50 << 90 << 90;
    QTest::newRow("opened at the due tick") << 60 << 61 << 61;
    QTest::newRow("closed before the due tick") << 10 << 30 << 60;
}

void TestSyncPlan::testModalWindowPostponesRun()
{
    QFETCH(int, openAt);
    QFETCH(int, closedAt);
    QFETCH(int, runAt);
    configure(u"1"_s, u"0"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30, false);
    // Set before the plan looks at the tick.
    connect(m_plan.get(), &SyncPlan::ticked, this, [this, openAt, closedAt] {
        if (m_ticks == openAt)
            m_modalOpen = true;
        if (m_ticks == closedAt)
            m_modalOpen = false;
    });
    QVERIFY(m_plan->start());
    QVERIFY(waitForStates(2));
    QCOMPARE(m_states.at(1), std::make_pair(State::Uploading, runAt));
    // The waiting went on under the window: the next interval counts from the run's end.
    QVERIFY(waitForStates(3));
    QCOMPARE(m_states.at(2), std::make_pair(State::Waiting, runAt));
}

void TestSyncPlan::testSettingsDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("within the arrows' range") << u"20"_s << u"20"_s;
    QTest::newRow("beyond the arrows' range") << u"150"_s << u"150"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5"_s;
}

void TestSyncPlan::testSettingsDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    configure(u"7"_s, u"1"_s, u"0"_s);
    TfrmSyncConfig dialog(*m_ctx, nullptr);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"设置同步计划"_s);
    auto* minute = namedChild<QSpinBox>(&dialog, u"_Minute"_s);
    auto* download = namedChild<QCheckBox>(&dialog, u"_chkDownloadSource"_s);
    auto* upload = namedChild<QCheckBox>(&dialog, u"_chkUploadObject"_s);
    QCOMPARE(minute->value(), 7);
    QVERIFY(download->isChecked());
    QVERIFY(!upload->isChecked());

    // The arrows stay within 0 to 100.
    minute->setValue(100);
    minute->stepUp();
    QCOMPARE(minute->value(), 100);
    minute->setValue(0);
    minute->stepDown();
    QCOMPARE(minute->value(), 0);

    minute->setFocus();
    minute->selectAll();
    QTest::keyClicks(minute, typed);
    download->setChecked(false);
    upload->setChecked(true);
    // The guard's thresholds: their defaults shown, a typed one stored with the rest.
    auto* guardZero = namedChild<QSpinBox>(&dialog, u"_GuardZero"_s);
    QCOMPARE(guardZero->value(), 50);
    QCOMPARE(namedChild<QSpinBox>(&dialog, u"_GuardChange"_s)->value(), 0);
    guardZero->setFocus();
    guardZero->selectAll();
    QTest::keyClicks(guardZero, u"30"_s);
    QTest::mouseClick(namedChild<QPushButton>(&dialog, u"_OK"_s), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Params& params = m_ctx->store().params();
    QCOMPARE(params.GetParam(ParamNo::SyncInterval), stored);
    QCOMPARE(params.GetParam(ParamNo::SyncDownload), u"0"_s);
    QCOMPARE(params.GetParam(ParamNo::SyncUpload), u"1"_s);
    QCOMPARE(params.GetParam(ParamNo::GuardZeroPercent), u"30"_s);
    QCOMPARE(params.GetParam(ParamNo::GuardChangePercent), u"0"_s);
    QCOMPARE(m_test->prompt().texts(), QStringList{u"设置同步计划完成,请确认."_s});
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Information);
    QCOMPARE(m_test->prompt().last().title, u"提示"_s);

    // Each showing reads the store again; "取消" writes nothing.
    configure(u"damaged"_s, u"1"_s, u" 1"_s);
    dialog.show();
    QCOMPARE(minute->value(), 0);
    QVERIFY(download->isChecked());
    QVERIFY(!upload->isChecked());
    minute->setValue(9);
    QTest::mouseClick(namedChild<QPushButton>(&dialog, u"_Cancel"_s), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(params.GetParam(ParamNo::SyncInterval), u"damaged"_s);
    QCOMPARE(m_test->prompt().entries().size(), 1);
}

void TestSyncPlan::testTrayFollowsPlan()
{
    SyncTray tray(*m_ctx, *m_plan, nullptr);
    QCOMPARE(tray.trayIcon()->toolTip(), u"正在执行同步计划"_s);
    QStringList items;
    for (const QAction* action : tray.menu()->actions())
        items << action->text();
    QCOMPARE(items, (QStringList{u"立即同步一次"_s, u"同步日志..."_s, QString(), u"取消执行同步计划"_s}));
    QVERIFY(!tray.isShown());

    configure(u"1"_s, u"1"_s, u"0"_s);
    addSources();
    m_market->failNext(1, errorResponse());
    QSignalSpy restore(m_plan.get(), &SyncPlan::windowRestoreRequested);
    QSignalSpy logAsked(&tray, &SyncTray::runLogRequested);
    QVERIFY(m_plan->start());
    QVERIFY(tray.isShown());
    QCOMPARE(tray.trayIcon()->toolTip(), waiting(1));
    QCOMPARE(tray.iconIndex(), 0);
    QVERIFY(!tray.isAnimating());

    // "立即同步一次" runs now, not at the interval's end; its pictures cycle while it works.
    tray.runNowAction()->trigger();
    QCOMPARE(m_plan->state(), State::Downloading);
    QVERIFY(tray.isAnimating());
    // The run fails: the plan waits again, its tip says why on plain line breaks, and the warning picture
    // stands until the user has looked at the run log.
    QVERIFY(waitForStates(3));
    QCOMPARE(m_plan->state(), State::Waiting);
    QCOMPARE(tray.trayIcon()->toolTip(),
             u"同步计划状态:等待中...(间隔:1分钟)-测试帐号\n上次执行失败 2026/12/16 09:30:00: 下载失败.\n"
             u"错误原因: Remote service error,,"_s);
    QVERIFY(!tray.isAnimating());
    QVERIFY(tray.showsWarning());
    tray.runLogAction()->trigger();
    QCOMPARE(logAsked.size(), 1);
    tray.troubleSeen();
    QVERIFY(!tray.showsWarning());
    // A click on the icon does not bring the window back.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(restore.isEmpty());

    tray.cancelAction()->trigger();
    QCOMPARE(m_plan->state(), State::Inactive);
    QCOMPARE(restore.size(), 1);
    QVERIFY(!tray.isShown());
    QVERIFY(!tray.isAnimating());
    QCOMPARE(tray.iconIndex(), 0);
}

void TestSyncPlan::testMainWindowEntries()
{
    // The main window's own plan, with its own jobs; no request is sent here.
    TfrmMain window(*m_ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* run = namedChild<QAction>(&window, u"NSyncRun"_s);
    auto* cancel = namedChild<QAction>(&window, u"NSyncCancel"_s);
    auto* config = namedChild<QAction>(&window, u"NSyncConfig"_s);
    QVERIFY(!cancel->isVisible());

    // The upload needs the upload button, which is off without a login.
    configure(u"30"_s, u"1"_s, u"1"_s);
    addSources();
    addTargetRow(PlainItem, QString(), 25, 30);
    run->trigger();
    QCOMPARE(m_test->prompt().texts(), QStringList{Login});
    QCOMPARE(window.syncPlan()->state(), State::Inactive);

    // Started: the list shows the rows that differ, the window goes out of sight (minimised: there is no
    // notification area here) and the menu offers the cancel.
    configure(u"30"_s, u"1"_s, u"0"_s);
    QButtonGroup* modes = window.targetPane()->area()->modeGroup();
    modes->button(int(Comparison::ViewMode::All))->click();
    QTRY_VERIFY(!isBusy(*m_ctx));
    run->trigger();
    QCOMPARE(window.syncPlan()->state(), State::Waiting);
    QCOMPARE(modes->checkedId(), int(Comparison::ViewMode::StockDifferences));
    QTRY_VERIFY(window.isMinimized());
    QVERIFY(!run->isEnabled());
    QVERIFY(cancel->isVisible());
    QVERIFY(window.syncTray()->isShown());
    // The minimised window's caption carries the plan's state.
    const QString caption = window.windowTitle();
    QVERIFY2(caption.endsWith(u" - 同步计划状态:等待中...(间隔:30分钟)-"_s), qPrintable(caption));

    cancel->trigger();
    QCOMPARE(window.syncPlan()->state(), State::Inactive);
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QVERIFY(run->isEnabled());
    QVERIFY(!cancel->isVisible());
    QVERIFY(!window.syncTray()->isShown());
    QVERIFY(!window.windowTitle().contains(u"同步计划"_s));

    // 同步日志: not modal (the plan goes on under it), the newest entry chosen and shown in full.
    RunLog::Entry entry;
    entry.byPlan = true;
    entry.what = u"同步计划: 上传最新库存到目标店铺"_s;
    entry.startedAt = StartTime;
    entry.ending = RunLog::Ending::GuardHeld;
    entry.reason = u"上传已暂停,未发送任何数据"_s;
    RunLog(m_test->db()).begin(entry);
    namedChild<QAction>(&window, u"NRunLog"_s)->trigger();
    auto* log = window.findChild<RunLogWindow*>();
    QVERIFY(log && log->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(log->list().model()->rowCount(), 1);
    const QString detail = namedChild<QPlainTextEdit>(log, u"_RunLogDetail"_s)->toPlainText();
    QVERIFY2(detail.contains(u"结果: 已暂停上传(变化过大)\n原因: 上传已暂停,未发送任何数据"_s), qPrintable(detail));
    log->close();

    // The settings: refused while a job runs, then created once and kept.
    QTRY_VERIFY(!isBusy(*m_ctx));
    QList<QWidget*> shown;
    const auto closeDialog = [&] {
        QTimer::singleShot(0, &window, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            shown << modal;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    };
    QObject job;
    m_ctx->coordinator().begin(
        {WorkCoordinator::Kind::RemoteJob, WorkCoordinator::Lane::Source, u"下载源宝贝库存数据"_s, &job});
    config->trigger();
    QVERIFY(window.findChildren<TfrmSyncConfig*>().isEmpty());
    m_ctx->coordinator().end(&job);
    closeDialog();
    config->trigger();
    closeDialog();
    config->trigger();
    QCOMPARE(window.findChildren<TfrmSyncConfig*>().size(), 1);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), static_cast<QWidget*>(window.findChild<TfrmSyncConfig*>()));
    QCOMPARE(shown.at(1), shown.at(0));
    QCOMPARE(m_test->prompt().texts(), (QStringList{Login, u"正在执行\"下载源宝贝库存数据\",请稍候."_s}));
}

QTEST_MAIN(TestSyncPlan)
#include "tst_syncplan.moc"
