// How the work of the main window goes together, against the marketplace simulator: which command runs at
// once, which waits for the work in its way and which is refused with the reason; the sync plan with the
// source list shown and hidden; an answer that comes after its job was cancelled; the on-sale download that
// goes on with its window closed.
#include "FakeMarket.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ChunkedFill.h"
#include "common/ReportListModel.h"
#include "common/WorkCoordinator.h"
#include "operations/InventoryList.h"
#include "operations/StockUploadJob.h"
#include "source/CustomListImport.h"
#include "source/CustomListPage.h"
#include "source/GroupFilterBox.h"
#include "source/OnsaleDownloadJob.h"
#include "source/SourceArea.h"
#include "source/SourceDownloadJob.h"
#include "source/SourcePane.h"
#include "source/TfrmFromDownload.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MarketStock.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"
#include "sync/SyncPlan.h"
#include "target/TargetArea.h"
#include "target/TargetListLoad.h"
#include "target/TargetPane.h"
#include "target/TargetRow.h"
#include "widgets/ReportListView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString ListMethod = u"taobao.items.list.get"_s;
const QString UploadMethod = u"taobao.item.quantity.update"_s;
const QString OnsaleMethod = u"taobao.items.onsale.get"_s;
// Source items of the sample catalogue and the own shop's mirrors of them (same codes, same SKU codes).
const QList<qint64> SourceItems{5200000001, 5200000008, 5200000002};
const QList<qint64> TargetItems{5300000001, 5300000002, 5300000003};

fakemarket::Fault late(int ms)
{
    fakemarket::Fault fault;
    fault.kind = fakemarket::Fault::Late;
    fault.delayMs = ms;
    return fault;
}
} // namespace

class TestCoordination : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testCommands_data();
    void testCommands();
    void testPlanRuns_data();
    void testPlanRuns();
    void testLateAnswerAfterCancel_data();
    void testLateAnswerAfterCancel();
    void testOnsaleDownloadWithItsWindowClosed_data();
    void testOnsaleDownloadWithItsWindowClosed();
    void testUploadHistoryUndo();
    void testDeleteWhileReloadAsked();
    void testPlanTickDuringUsersJobs_data();
    void testPlanTickDuringUsersJobs();

private:
    // The source shops' stock: every SKU (and item without SKUs) of the source items at quantity.
    void setSourceStock(int quantity);
    // Both downloads by hand, as a user starts the day: the own shop by its item list, then the source.
    void downloadBoth();
    // The sync plan's settings: both halves every minute.
    void planEveryMinute();
    QAction* action(const QString& name) const { return namedChild<QAction>(m_window.get(), name); }
    StockUploadJob& upload() const { return *m_window->findChild<StockUploadJob*>(); }
    TargetListLoad& targetLoad() const { return *m_window->findChild<TargetListLoad*>(); }
    ReportListModel* targetModel() const { return m_window->targetPane()->area()->targetModel(); }
    CustomListPage* pricePage() const { return m_window->sourcePane()->area()->pricePage(); }
    int quantityRequests(qint64 numIid, const QString& skuId) const;
    int targetEntries() const;

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<TfrmMain> m_window;
};

void TestCoordination::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QVERIFY(m_market->listen());
    // Time runs at a twentieth: the HTTP client's ten seconds are half a second, more than any late answer here.
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), 0.05);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    const QSqlDatabase db = m_test->db();
    SqlUtil::exec(db, u"INSERT INTO _Account (UserName, Password) VALUES (?, 'pw')"_s, {Shop});
    m_ctx->store().params().SetParam(ParamNo::LastAccount, Shop);
    const QVariant targetGroup = SqlUtil::scalar(db, u"SELECT Uniqid FROM TB_Groups WHERE Tag = 1"_s);
    for (int i = 0; i < SourceItems.size(); ++i) {
        SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid) VALUES (0, 1, 1, ?)"_s,
                      {QString::number(SourceItems.at(i))});
        SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid, nick) VALUES (1, ?, 1, ?, ?)"_s,
                      {targetGroup, QString::number(TargetItems.at(i)), Shop});
    }
    setSourceStock(9);

    m_window = std::make_unique<TfrmMain>(*m_ctx);
    QSignalSpy firstLoad(&targetLoad(), &TargetListLoad::finished);
    m_window->show();
    QVERIFY(firstLoad.wait());
    // Logged in.
    QCOMPARE(m_ctx->app().UserNick, Shop);
    m_ctx->app().SessionKey = Session;
    m_window->targetPane()->setShopActionsEnabled(true);
}

void TestCoordination::cleanup()
{
    m_window.reset();
    m_test.reset();
    m_market.reset();
}

void TestCoordination::setSourceStock(int quantity)
{
    for (qint64 id : SourceItems) {
        fakemarket::Item* item = m_market->catalogue().findItem(id);
        for (fakemarket::Sku& sku : item->skus)
            sku.quantity = quantity;
        item->num = item->skus.isEmpty() ? quantity : item->skuQuantityTotal();
    }
}

void TestCoordination::downloadBoth()
{
    ScriptedPrompt& prompt = m_test->prompt();
    prompt.queue(true);
    action(u"_DownloadTarget"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(prompt.texts().contains(u"完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."_s), 20000);
    action(u"_DownloadSource"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(prompt.texts().contains(u"完成\"下载源宝贝库存数据\",请确认."_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    prompt.clear();
    m_market->clearLog();
}

void TestCoordination::planEveryMinute()
{
    const Params& params = m_ctx->store().params();
    params.storeParam(ParamNo::SyncInterval, u"1"_s);
    params.storeParam(ParamNo::SyncDownload, u"1"_s);
    params.storeParam(ParamNo::SyncUpload, u"1"_s);
}

int TestCoordination::quantityRequests(qint64 numIid, const QString& skuId) const
{
    int sent = 0;
    for (const fakemarket::LoggedRequest& request : m_market->requests()) {
        if (request.method == UploadMethod && request.params.value(u"num_iid"_s) == QString::number(numIid)
            && request.params.value(u"sku_id"_s) == skuId)
            ++sent;
    }
    return sent;
}

int TestCoordination::targetEntries() const
{
    return SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_URL WHERE Tag = 1 AND nick = ?"_s, {Shop}).toInt();
}

void TestCoordination::testCommands_data()
{
    QTest::addColumn<QString>("running"); // started as the user (or the program) starts it
    QTest::addColumn<QString>("command"); // given while it runs
    QTest::addColumn<QString>("verdict"); // "now", "waits", "refused", or "off" (its control is disabled)
    // now: the command's own first message, for a command without work of its own; waits: the status bar's
    // notice (none for the sync plan); refused: the message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after"); // waits: work that must have begun before the command's

    const QString fillWait = u"列表将在\"读取数据\"结束后刷新."_s;
    QTest::newRow("source list fill, target reload")
        << u"source list fill"_s << u"target reload"_s << u"now"_s << QString() << QString();
    QTest::newRow("source list fill, source download")
        << u"source list fill"_s << u"source download"_s << u"waits"_s
        << u"\"下载源宝贝库存数据\"将在\"读取数据\"结束后开始."_s << QString();
    QTest::newRow("source download, the plan's upload")
        << u"source download"_s << u"plan upload"_s << u"waits"_s << QString() << u"target reload"_s;
    QTest::newRow("source download, upload") << u"source download"_s << u"upload"_s << u"refused"_s
                                             << u"正在执行\"下载源宝贝库存数据\",请稍候."_s << QString();
    QTest::newRow("source download, target reload")
        << u"source download"_s << u"target reload"_s << u"now"_s << QString() << QString();
    QTest::newRow("source download, source list refresh")
        << u"source download"_s << u"source refresh"_s << u"waits"_s << u"列表将在\"下载源宝贝库存数据\"结束后刷新."_s
        << QString();
    QTest::newRow("source download, target row deletion")
        << u"source download"_s << u"delete target rows"_s << u"now"_s << u"请选择要删除的项"_s << QString();
    QTest::newRow("target load, clearing the target data")
        << u"target load"_s << u"clear target data"_s << u"refused"_s << u"正在读取数据,请稍候."_s << QString();
    QTest::newRow("target load, target row deletion")
        << u"target load"_s << u"delete target rows"_s << u"refused"_s << u"正在读取数据,请稍候."_s << QString();
    QTest::newRow("target load, view mode") << u"target load"_s << u"view mode"_s << u"off"_s << QString() << QString();
    QTest::newRow("target load, upload") << u"target load"_s << u"upload"_s << u"waits"_s
                                         << u"\"上传最新库存到目标店铺\"将在\"读取数据\"结束后开始."_s << QString();
    QTest::newRow("target load, source download")
        << u"target load"_s << u"source download"_s << u"now"_s << QString() << QString();
    QTest::newRow("upload, target reload") << u"upload"_s << u"target reload"_s << u"waits"_s
                                           << u"列表将在\"上传最新库存到目标店铺\"结束后刷新."_s << QString();
    QTest::newRow("upload, source download") << u"upload"_s << u"source download"_s << u"refused"_s
                                             << u"正在执行\"上传最新库存到目标店铺\",请稍候."_s << QString();
    QTest::newRow("on-sale download, source download") << u"on-sale download"_s << u"source download"_s << u"refused"_s
                                                       << u"正在执行\"下载当前店铺销售中列表\",请稍候."_s << QString();
    QTest::newRow("on-sale download, upload") << u"on-sale download"_s << u"upload"_s << u"refused"_s
                                              << u"正在执行\"下载当前店铺销售中列表\",请稍候."_s << QString();
    QTest::newRow("on-sale download, target reload")
        << u"on-sale download"_s << u"target reload"_s << u"now"_s << QString() << QString();
    QTest::newRow("price list import, price edit")
        << u"import"_s << u"price edit"_s << u"refused"_s << u"正在执行\"导入商品价格列表\",请稍候."_s << QString();
    QTest::newRow("price list import, price list search")
        << u"import"_s << u"price search"_s << u"waits"_s << u"列表将在\"导入商品价格列表\"结束后刷新."_s << QString();
    QTest::newRow("formula saved on leaving, warehouse page")
        << u"nothing"_s << u"warehouse page after the formula"_s << u"waits"_s << fillWait << u"target reload"_s;
}

void TestCoordination::testCommands()
{
    QFETCH(QString, running);
    QFETCH(QString, command);
    QFETCH(QString, verdict);
    QFETCH(QString, text);
    QFETCH(QString, after);
    downloadBoth();
    ScriptedPrompt& prompt = m_test->prompt();
    WorkCoordinator& coordinator = m_ctx->coordinator();
    SourcePane* sourcePane = m_window->sourcePane();
    const QObject* sourceFill = sourcePane->findChild<ChunkedFill*>(QString(), Qt::FindDirectChildrenOnly);
    const QObject* priceFill = pricePage()->findChild<ChunkedFill*>(QString(), Qt::FindDirectChildrenOnly);
    const QHash<QString, const QObject*> owners{
        {u"target reload"_s, &targetLoad()},
        {u"source download"_s, &sourcePane->downloadJob()},
        {u"upload"_s, &upload()},
        {u"plan upload"_s, &upload()},
        {u"source refresh"_s, sourceFill},
        {u"price search"_s, priceFill},
        {u"warehouse page after the formula"_s, m_window->findChild<InventoryList*>()},
    };
    QList<const QObject*> begun;
    connect(&coordinator, &WorkCoordinator::begun, this, [&](const QObject* owner) { begun << owner; });
    QSignalSpy queued(&coordinator, &WorkCoordinator::commandQueued);

    // What runs.
    BusyPanel onsalePanel(u"读取数据中..."_s, false);
    OnsaleDownloadJob onsale(*m_ctx, onsalePanel);
    QTemporaryFile csv;
    if (running == u"source list fill"_s) {
        action(u"_ShowSource"_s)->trigger();
    } else if (running == u"source download"_s) {
        m_market->failNext(1, late(150), ListMethod);
        action(u"_DownloadSource"_s)->trigger();
    } else if (running == u"target load"_s) {
        m_window->targetPane()->GetData_TB_Object(QString());
    } else if (running == u"upload"_s) {
        m_market->failNext(1, late(150), UploadMethod);
        prompt.queue(true);
        action(u"_Upload"_s)->trigger();
    } else if (running == u"on-sale download"_s) {
        m_market->failNext(1, late(150), OnsaleMethod);
        prompt.queue(true);
        QVERIFY(onsale.DownloadOnsale({u"默认组"_s}));
    } else if (running == u"import"_s) {
        QVERIFY(csv.open());
        csv.write("A01,10.5\nB02,3\n");
        csv.close();
        pricePage()->importer()->importFile(csv.fileName(), false);
    }
    QCOMPARE(coordinator.isIdle(), running == u"nothing"_s);
    begun.clear();
    const qsizetype shown = prompt.entries().size();

    // The command.
    const QObject* owner = owners.value(command);
    const bool asks = command == u"upload"_s || command == u"plan upload"_s;
    if (asks && verdict != u"refused"_s)
        prompt.queue(true);
    if (command == u"target reload"_s) {
        m_window->targetPane()->GetData_TB_Object(u"K"_s);
    } else if (command == u"source download"_s) {
        action(u"_DownloadSource"_s)->trigger();
    } else if (command == u"upload"_s) {
        action(u"_Upload"_s)->trigger();
    } else if (command == u"plan upload"_s) {
        upload().UploadClick(WorkCoordinator::Origin::Plan);
    } else if (command == u"source refresh"_s) {
        sourcePane->GetData_TB_Source(QString());
    } else if (command == u"clear target data"_s) {
        action(u"_ObjectClearAll"_s)->trigger();
    } else if (command == u"delete target rows"_s) {
        action(u"_ObjectDelete"_s)->trigger();
    } else if (command == u"price edit"_s) {
        action(u"NEditPrice02"_s)->trigger();
    } else if (command == u"price search"_s) {
        pricePage()->load(QString());
    } else if (command == u"warehouse page after the formula"_s) {
        auto* pages = namedChild<QTabWidget>(m_window.get(), u"_PageControlTarget"_s);
        pages->setCurrentIndex(TargetArea::FormulaPage);
        namedChild<QCheckBox>(m_window.get(), u"_chkPrice"_s)->click();
        prompt.queue(true);
        pages->setCurrentIndex(TargetArea::WarehousePage);
        QCOMPARE(prompt.last().text, u"是否保存自定义公式?"_s);
    }

    const QList<ScriptedPrompt::Entry> messages = prompt.entries().mid(shown);
    if (verdict == u"off"_s) {
        QVERIFY(!namedChild<QWidget>(m_window.get(), u"_TargetToolbar"_s)->isEnabled());
        QVERIFY(!namedChild<QWidget>(m_window.get(), u"_PageControlTarget"_s)->isEnabled());
    } else if (verdict == u"now"_s) {
        if (owner)
            QVERIFY(begun.contains(owner));
        else
            QCOMPARE(messages.last().text, text);
        QVERIFY(queued.isEmpty());
    } else if (verdict == u"waits"_s) {
        QVERIFY(!begun.contains(owner));
        QCOMPARE(queued.isEmpty() ? QString() : queued.last().first().toString(), text);
        QCOMPARE(m_window->statusBar()->currentMessage(), text);
        QTRY_VERIFY_WITH_TIMEOUT(begun.contains(owner), 20000);
        // The notice goes once the command runs.
        QTRY_VERIFY(m_window->statusBar()->currentMessage().isEmpty());
        if (!after.isEmpty()) {
            const qsizetype first = begun.indexOf(owners.value(after));
            QVERIFY(first >= 0 && first < begun.indexOf(owner));
        }
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, text);
        QCOMPARE(messages.first().icon, Prompt::Icon::Information);
    }

    QTRY_VERIFY_WITH_TIMEOUT(coordinator.isIdle(), 20000);
    if (verdict == u"refused"_s && owner)
        QVERIFY(!begun.contains(owner));
    // A reload that waited is not lost behind the one the blocking job's end asked for.
    if (command == u"target reload"_s && verdict == u"waits"_s)
        QCOMPARE(targetLoad().options().keyword, u"K"_s);
    QCOMPARE(prompt.pendingAnswers(), 0);
}

void TestCoordination::testPlanRuns_data()
{
    QTest::addColumn<bool>("sourceListShown");
    QTest::newRow("source list shown") << true;
    QTest::newRow("source list hidden") << false;
}

void TestCoordination::testPlanRuns()
{
    QFETCH(bool, sourceListShown);
    downloadBoth();
    planEveryMinute();
    if (sourceListShown) {
        action(u"_ShowSource"_s)->trigger();
        QTRY_VERIFY(m_ctx->coordinator().isIdle());
    }

    SyncPlan* plan = m_window->syncPlan();
    constexpr int Runs = 2;
    int runs = 0;
    QList<int> uploads; // quantity updates per run
    QList<bool> follows; // the own shop's stock is the source's after the run
    connect(plan, &SyncPlan::stateChanged, this, [&](SyncPlan::State state) {
        if (state == SyncPlan::State::Downloading) {
            // The source shops sell and restock between two runs.
            setSourceStock(10 + ++runs);
            m_market->clearLog();
        } else if (state == SyncPlan::State::Waiting && runs > uploads.size()) {
            int sent = 0;
            for (const fakemarket::LoggedRequest& request : m_market->requests())
                sent += request.method == UploadMethod ? 1 : 0;
            uploads << sent;
            follows << (stockByCode(m_market->catalogue(), TargetItems)
                        == stockByCode(m_market->catalogue(), SourceItems));
        }
    });
    action(u"NSyncRun"_s)->trigger();
    QCOMPARE(plan->state(), SyncPlan::State::Waiting);
    QTRY_VERIFY_WITH_TIMEOUT(uploads.size() == Runs || plan->state() == SyncPlan::State::Stalled, 60000);
    plan->cancel();

    QCOMPARE(uploads.size(), Runs);
    for (int run = 0; run < Runs; ++run) {
        QVERIFY2(uploads.at(run) > 0, qPrintable(u"run %1"_s.arg(run + 1)));
        QVERIFY2(follows.at(run), qPrintable(u"run %1"_s.arg(run + 1)));
    }
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestCoordination::testLateAnswerAfterCancel_data()
{
    QTest::addColumn<bool>("answer"); // to the question of the upload pressed while the answer is on its way
    QTest::newRow("upload again, answered 是") << true;
    QTest::newRow("upload again, answered 否") << false;
}

void TestCoordination::testLateAnswerAfterCancel()
{
    QFETCH(bool, answer);
    ScriptedPrompt& prompt = m_test->prompt();
    downloadBoth();
    // Incremental: an increment applied twice would add twice.
    auto* mode = namedChild<QComboBox>(m_window.get(), u"_UpgradeStock"_s);
    prompt.queue(true);
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    // Every row stays in sight after the uploads.
    m_window->targetPane()->area()->modeGroup()->button(int(Comparison::ViewMode::All))->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QCOMPARE(targetLoad().options().mode, Comparison::ViewMode::All);
    prompt.clear();

    const int first = upload().GetUploadIndex();
    QVERIFY(first >= 0);
    const ListRow row = targetModel()->row(first);
    const qint64 numIid = row.cells.at(TargetRow::NumIid).toLongLong();
    const QString skuId = row.cells.at(TargetRow::SkuId);
    const int increment = row.cells.at(TargetRow::SourceQuantity).toInt();
    QVERIFY(increment != 0);
    const int before = m_market->catalogue().quantityOf(numIid, skuId);

    // The first request is applied by the shop, its answer comes late; the user cancels meanwhile.
    m_market->failNext(1, late(150), UploadMethod);
    prompt.queue(true);
    action(u"_Upload"_s)->trigger();
    QVERIFY(upload().isRunning());
    // The shop is read first; the update is on its way once the shop has it.
    QTRY_COMPARE(quantityRequests(numIid, skuId), 1);
    m_ctx->targetBusy().requestCancel();
    // Another upload while the answer is on its way: it waits for the answer.
    QSignalSpy queued(&m_ctx->coordinator(), &WorkCoordinator::commandQueued);
    prompt.queue(answer);
    action(u"_Upload"_s)->trigger();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.first().first().toString(),
             u"\"上传最新库存到目标店铺\"将在\"上传最新库存到目标店铺\"结束后开始."_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);

    // The shop, the store and the row agree: the increment is in, once.
    const int after = before + increment;
    QCOMPARE(m_market->catalogue().quantityOf(numIid, skuId), after);
    QCOMPARE(quantityRequests(numIid, skuId), 1);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT num || '/' || bCheck FROM TB_Object WHERE Uniqid = ?"_s, {row.key})
                 .toString(),
             QString::number(after) + u"/0"_s);
    const auto shownRow = [&] {
        for (const ListRow& r : targetModel()->rows()) {
            if (r.key == row.key)
                return r;
        }
        return ListRow();
    };
    QCOMPARE(shownRow().key, row.key);
    QVERIFY(!shownRow().checked);
    QCOMPARE(shownRow().cells.at(TargetRow::Quantity), QString::number(after));

    // The next incremental upload sends nothing for that row.
    prompt.clear();
    if (upload().GetUploadIndex() >= 0)
        prompt.queue(true);
    action(u"_Upload"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QCOMPARE(quantityRequests(numIid, skuId), 1);
    QCOMPARE(m_market->catalogue().quantityOf(numIid, skuId), after);
}

void TestCoordination::testOnsaleDownloadWithItsWindowClosed_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("runs to its end") << false;
    QTest::newRow("cancelled") << true;
}

void TestCoordination::testOnsaleDownloadWithItsWindowClosed()
{
    QFETCH(bool, cancelled);
    ScriptedPrompt& prompt = m_test->prompt();
    // The own shop has three pages of items on sale.
    for (fakemarket::Shop& shop : m_market->catalogue().shops()) {
        if (shop.nick != Shop)
            continue;
        for (int i = 0; i < 430; ++i) {
            fakemarket::Item item;
            item.numIid = 5390000000 + i;
            item.title = u"在售宝贝 %1"_s.arg(i);
            item.nick = Shop;
            item.outerId = u"N%1"_s.arg(i);
            item.approveStatus = u"onsale"_s;
            item.num = 1;
            item.price = u"1.00"_s;
            shop.items.append(item);
        }
    }
    int onSale = 0;
    for (const fakemarket::Item& item : m_market->catalogue().findShop(Shop)->items)
        onSale += item.approveStatus == u"onsale"_s ? 1 : 0;
    const int before = targetEntries();

    auto* items = new TfrmFromDownload(*m_ctx, m_window.get());
    items->setupForList(ListTag::Target, u"配置目标下载源(我的店铺)"_s, true);
    items->show();
    QTRY_COMPARE(items->listModel()->rowCount(), before);
    namedChild<GroupFilterBox>(items, u"_GroupFilter"_s)->setChecked(u"默认组"_s, true);
    m_market->failNext(1, late(150), OnsaleMethod);
    prompt.queue(true);
    namedChild<QAction>(items, u"_DownloadOnsale"_s)->trigger();
    OnsaleDownloadJob* job = items->onsaleDownload();
    QVERIFY(job->isRunning());
    QVERIFY(items->busyPanel().isVisible());
    QVERIFY(items->busyPanel().isCancelVisible());
    // The group it fills cannot go meanwhile: the edit is refused with the reason, the group kept.
    const QVariant groups = SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Groups WHERE Tag = 1"_s);
    prompt.clear();
    namedChild<QAction>(items, u"_DeleteGroup"_s)->trigger();
    QCOMPARE(prompt.texts(), QStringList{u"正在执行\"下载当前店铺销售中列表\",请稍候."_s});
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Groups WHERE Tag = 1"_s), groups);
    if (cancelled)
        items->busyPanel().requestCancel();
    items->close();

    // Another job: refused while the download runs; waits while its cancelled request is answered.
    QSignalSpy queued(&m_ctx->coordinator(), &WorkCoordinator::commandQueued);
    prompt.clear();
    action(u"_DownloadSource"_s)->trigger();
    if (cancelled) {
        QVERIFY(prompt.entries().isEmpty());
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().first().toString(),
                 u"\"下载源宝贝库存数据\"将在\"下载当前店铺销售中列表\"结束后开始."_s);
    } else {
        QCOMPARE(prompt.texts(), QStringList{u"正在执行\"下载当前店铺销售中列表\",请稍候."_s});
    }
    QTRY_VERIFY_WITH_TIMEOUT(!job->isRunning(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 30000);

    // Every page stored - or, cancelled, the account's items as they were.
    QCOMPARE(targetEntries(), cancelled ? before : onSale);
    QCOMPARE(prompt.texts().contains(u"完成\"下载当前店铺销售中列表\",请确认."_s), !cancelled);
    QCOMPARE(prompt.texts().contains(u"完成\"下载源宝贝库存数据\",请确认."_s), cancelled);
    // The window opens again and shows them; other jobs run again.
    items->setupForList(ListTag::Target, u"配置目标下载源(我的店铺)"_s, true);
    items->show();
    QTRY_COMPARE(items->listModel()->rowCount(), targetEntries());
    QVERIFY(!items->busyPanel().isVisible());
    items->close();
    prompt.clear();
    action(u"_DownloadSource"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(prompt.texts().contains(u"完成\"下载源宝贝库存数据\",请确认."_s), 20000);
}

void TestCoordination::testUploadHistoryUndo()
{
    ScriptedPrompt& prompt = m_test->prompt();
    downloadBoth();
    const QMap<QString, int> before = stockByCode(m_market->catalogue(), TargetItems);
    prompt.queue(true);
    action(u"_Upload"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QCOMPARE(stockByCode(m_market->catalogue(), TargetItems), stockByCode(m_market->catalogue(), SourceItems));
    prompt.clear();

    // "上传记录": the upload is the newest run, listed with its rows; its undo asks, and the window closes.
    QStringList runs;
    int rows = 0;
    QTimer::singleShot(0, this, [&] {
        auto* history = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(history);
        QCOMPARE(history->windowTitle(), u"上传记录"_s);
        const ReportListModel* runList = namedChild<ReportListView>(history, u"_RunList"_s)->listModel();
        for (const ListRow& run : runList->rows())
            runs << run.cells.at(1);
        rows = namedChild<ReportListView>(history, u"_EntryList"_s)->listModel()->rowCount();
        prompt.queue(true);
        namedChild<QPushButton>(history, u"_UndoUpload"_s)->click();
    });
    action(u"NUploadHistory"_s)->trigger();
    QCOMPARE(runs, QStringList{u"上传库存"_s});
    QVERIFY(rows > 0);
    QVERIFY(prompt.texts().first().startsWith(u"是否撤销本次库存上传?"_s));
    QTRY_VERIFY_WITH_TIMEOUT(prompt.texts().contains(u"完成撤销本次库存上传,请确认."_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QCOMPARE(stockByCode(m_market->catalogue(), TargetItems), before);
}

void TestCoordination::testDeleteWhileReloadAsked()
{
    // Five rows listed, the second and third selected; while "删除选中项" asks, the store loses the second and
    // the fourth (a download's end, say) and the list is asked to load again. The rows deleted are the rows
    // that were selected - never the ones that moved into their places.
    downloadBoth();
    m_window->targetPane()->area()->modeGroup()->button(int(Comparison::ViewMode::All))->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QVERIFY(targetModel()->rowCount() >= 5);
    QList<qint64> keys;
    for (int r = 0; r < 5; ++r)
        keys << targetModel()->row(r).key;
    ReportListView* view = m_window->targetPane()->area()->targetView();
    for (int r : {1, 2})
        view->selectionModel()->select(targetModel()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ScriptedPrompt& prompt = m_test->prompt();
    bool reloadAsked = false;
    prompt.setWhileOpen([&](const ScriptedPrompt::Entry& entry) {
        if (entry.kind != u"question"_s || reloadAsked)
            return;
        reloadAsked = true;
        SqlUtil::exec(m_test->db(), u"DELETE FROM TB_Object WHERE Uniqid IN (?, ?)"_s, {keys.at(1), keys.at(3)});
        m_window->targetPane()->GetData_TB_Object(QString());
        QTest::qWait(300); // the user reads the question
        // The edit holds its list: nothing was read again under the question.
        QCOMPARE(targetModel()->row(2).key, keys.at(2));
    });
    prompt.queue(true);
    action(u"_ObjectDelete"_s)->trigger();
    prompt.setWhileOpen({});
    QVERIFY(reloadAsked);
    QCOMPARE(prompt.last().text, u"是否要删除选中的 2 条记录"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);

    const auto stored = [&](qint64 key) {
        return SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Object WHERE Uniqid = ?"_s, {key}).toInt() == 1;
    };
    QVERIFY(stored(keys.at(0)));
    QVERIFY(!stored(keys.at(2)));
    QVERIFY(stored(keys.at(4)));
    QList<qint64> listed;
    for (const ListRow& row : targetModel()->rows())
        listed << row.key;
    QVERIFY(listed.contains(keys.at(0)) && listed.contains(keys.at(4)));
    QVERIFY(!listed.contains(keys.at(1)) && !listed.contains(keys.at(2)) && !listed.contains(keys.at(3)));
}

void TestCoordination::testPlanTickDuringUsersJobs_data()
{
    QTest::addColumn<QString>("users"); // the user's job when the plan's run comes due
    QTest::newRow("the user's upload") << u"upload"_s;
    QTest::newRow("the user's source download") << u"source download"_s;
    QTest::newRow("a source list edit asking its question") << u"source edit"_s;
}

void TestCoordination::testPlanTickDuringUsersJobs()
{
    // The plan's run comes due while the user's own job runs: the run waits for it (an upload) or takes it as
    // its step (the same download); it never runs beside it, its steps are its own, and the user's job tells
    // its end to the user as ever.
    QFETCH(QString, users);
    downloadBoth();
    planEveryMinute();
    setSourceStock(12);
    SourceArea* area = m_window->sourcePane()->area();
    if (users == u"source edit"_s) {
        action(u"_ShowSource"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    }
    SyncPlan* plan = m_window->syncPlan();
    QList<SyncPlan::State> states;
    connect(plan, &SyncPlan::stateChanged, this, [&](SyncPlan::State state) { states << state; });
    action(u"NSyncRun"_s)->trigger();
    QCOMPARE(plan->state(), SyncPlan::State::Waiting);

    // The user's job, its first answer slow, started just before the plan's run comes due.
    ScriptedPrompt& prompt = m_test->prompt();
    QTRY_VERIFY_WITH_TIMEOUT(plan->secondsWaited() >= 59, 20000);
    if (users == u"source edit"_s) {
        // The run comes due while the question is open: its download waits for the answer, so that the rows
        // the question names are the rows deleted.
        QTRY_VERIFY(area->sourceModel()->rowCount() > 0);
        area->sourceView()->selectionModel()->select(area->sourceModel()->index(0, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const qint64 key = area->sourceModel()->row(0).key;
        m_market->clearLog();
        prompt.setWhileOpen([&](const ScriptedPrompt::Entry&) {
            QTRY_VERIFY_WITH_TIMEOUT(states.contains(SyncPlan::State::Downloading), 20000);
            QTest::qWait(200);
            QVERIFY(m_market->requests().isEmpty());
        });
        prompt.queue(true);
        action(u"_SourceDelete"_s)->trigger();
        prompt.setWhileOpen({});
        QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Source WHERE Uniqid = ?"_s, {key}).toInt(), 0);
        prompt.clear();
    } else {
        const bool uploading = users == u"upload"_s;
        m_market->failNext(1, late(300), uploading ? UploadMethod : ListMethod);
        action(uploading ? u"_Upload"_s : u"_DownloadSource"_s)->trigger();
        const QObject* job
            = uploading ? static_cast<const QObject*>(&upload()) : &m_window->sourcePane()->downloadJob();
        QVERIFY(m_ctx->coordinator().isRunning(job));
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(SyncPlan::State::Downloading), 20000);
        QVERIFY(m_ctx->coordinator().isRunning(job));
    }

    // One whole run follows, after the user's upload or with the user's download as its first step.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 4, 60000);
    QCOMPARE(states.mid(0, 4), (QList<SyncPlan::State>{SyncPlan::State::Waiting, SyncPlan::State::Downloading,
                                                        SyncPlan::State::Uploading, SyncPlan::State::Waiting}));
    plan->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(m_ctx->coordinator().isIdle(), 20000);
    QCOMPARE(stockByCode(m_market->catalogue(), TargetItems), stockByCode(m_market->catalogue(), SourceItems));
    int sourceReads = 0;
    for (const fakemarket::LoggedRequest& request : m_market->requests()) {
        sourceReads += request.method == ListMethod
                && request.params.value(u"num_iids"_s).contains(QString::number(SourceItems.first()));
    }
    QVERIFY2(sourceReads == 1, qPrintable(QString::number(sourceReads)));
    QVERIFY2(prompt.entries().isEmpty(), qPrintable(prompt.texts().join(u'|')));
}

QTEST_MAIN(TestCoordination)
#include "tst_coordination.moc"
