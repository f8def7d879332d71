// The warehouse tab against the marketplace simulator: the planned times and their walk across the day's
// end, the list beside the custom lists and the source item list, the download of a warehouse page, the
// planned times sent to the shop and the listing at once, each with the way it stops.
#include "FakeMarket.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/DebugLog.h"
#include "common/ReportListModel.h"
#include "common/SyncPlanState.h"
#include "operations/InventoryColumns.h"
#include "operations/InventoryDownloadJob.h"
#include "operations/InventoryList.h"
#include "operations/ListNowJob.h"
#include "operations/PlannedListingJob.h"
#include "operations/PlannedTimes.h"
#include "operations/WarehousePane.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"
#include "target/TargetArea.h"
#include "target/TargetPane.h"
#include "widgets/ReportListView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Cell = InventoryRow::Cell;

namespace {
const QString Shop = u"LeafShop小店"_s;
const QString Session = u"6100lf00000000000004"_s;
const QString OtherShop = u"别家小店"_s;
// Warehouse items of the shop, an item of it on sale, and a warehouse item of another shop.
constexpr qint64 Coasters = 7100000001;
constexpr qint64 Cloth = 7100000002;
constexpr qint64 Plates = 7100000003;
constexpr qint64 OtherItem = 7200000001;
const QString UpdateMethod = u"taobao.item.update"_s;
const QString ListingMethod = u"taobao.item.update.listing"_s;
const QString InventoryMethod = u"taobao.items.inventory.get"_s;
const QString NetworkError = u"网络通讯错误,请稍候重试."_s;

QByteArray catalogue()
{
    const QJsonArray own{QJsonObject{{u"num_iid"_s, Coasters},
                                     {u"title"_s, u"竹编杯垫 四片装"_s},
                                     {u"outer_id"_s, u"K1"_s},
                                     {u"approve_status"_s, u"instock"_s},
                                     {u"num"_s, 18},
                                     {u"price"_s, u"19.90"_s},
                                     {u"seller_cids"_s, u",12,"_s},
                                     {u"list_time"_s, u"2024-03-13 20:00:00"_s},
                                     {u"delist_time"_s, u"2024-03-20 20:00:00"_s},
                                     {u"has_showcase"_s, true}},
                         QJsonObject{{u"num_iid"_s, Cloth},
                                     {u"title"_s, u"棉麻桌布"_s},
                                     {u"outer_id"_s, u"K2"_s},
                                     {u"approve_status"_s, u"instock"_s},
                                     {u"num"_s, 5},
                                     {u"price"_s, u"45.00"_s},
                                     {u"valid_thru"_s, 14}},
                         QJsonObject{{u"num_iid"_s, Plates},
                                     {u"title"_s, u"陶瓷餐盘"_s},
                                     {u"outer_id"_s, u"K3"_s},
                                     {u"num"_s, 30},
                                     {u"price"_s, u"32.00"_s}}};
    const QJsonArray other{QJsonObject{{u"num_iid"_s, OtherItem},
                                       {u"title"_s, u"别家杯垫"_s},
                                       {u"approve_status"_s, u"instock"_s},
                                       {u"price"_s, u"9.00"_s}}};
    const QJsonArray shops{QJsonObject{{u"nick"_s, Shop}, {u"items"_s, own}},
                           QJsonObject{{u"nick"_s, OtherShop}, {u"items"_s, other}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, Session}, {u"nick"_s, Shop}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}, {u"sessions"_s, sessions}}).toJson();
}

fakemarket::Fault refusal()
{
    fakemarket::Fault fault;
    fault.code = u"15"_s;
    fault.msg = u"Remote service error"_s;
    fault.subCode = u"isv.x"_s;
    fault.subMsg = u"不可修改"_s;
    return fault;
}

fakemarket::Fault transportFailure()
{
    fakemarket::Fault fault;
    fault.kind = fakemarket::Fault::Http500;
    return fault;
}

// A warehouse row as the store holds it.
struct Stored
{
    QString title;
    QString outerId;
    qint64 numIid = 0;
    QString delistTime = {}; // empty: NULL
    QString hasShowcase = {};
    QString nick = Shop;
    QString status = u"instock"_s;
    int num = 1;
};
} // namespace

class TestWarehouse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testPlannedTimes_data();
    void testPlannedTimes();
    void testDefinePlannedTimesFromTheTab();
    void testRowTexts_data();
    void testRowTexts();
    void testAssociations_data();
    void testAssociations();
    void testOnlyOnSaleFollowsTheSourceAssociation();
    void testDownload_data();
    void testDownload();
    void testDownloadStops_data();
    void testDownloadStops();
    void testSendPlannedTimes();
    void testSendPlannedTimesOnlyPlannedRows_data();
    void testSendPlannedTimesOnlyPlannedRows();
    void testSendPlannedTimesStops_data();
    void testSendPlannedTimesStops();
    void testListNow();
    void testListNowStops_data();
    void testListNowStops();
    void testListNowQuietDuringSyncPlan();
    void testPlannedTimesSpeakDuringSyncPlan();
    void testListMenu();
    void testMainWindowHooks();

private:
    qint64 store(const Stored& row);
    // The tab's list loaded with its controls as they are; false when it did not end.
    bool refresh();
    // Runs a job of the tab to its end (completed or halted) and waits for the list load that follows.
    bool run(TopJob& job, const std::function<bool()>& start);
    void check(const QList<int>& rows);
    QStringList column(Cell cell) const;
    QStringList checkedColumn(Cell cell) const;
    QList<fakemarket::LoggedRequest> requests(const QString& method) const;
    QVariant value(const QString& sql, const QVariantList& values = {}) const;
    void setPlannedStart(const QDateTime& start, int interval, const QTime& end);

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<WarehousePane> m_pane;
    ReportListModel* m_model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestWarehouse::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(catalogue(), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()), 0.01);
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_test->useTestApp();
    m_ctx->app().UserNick = Shop;
    m_ctx->app().SessionKey = Session;
    m_pane = std::make_unique<WarehousePane>(*m_ctx, nullptr);
    m_pane->setShopActionsEnabled(true);
    m_model = m_pane->inventoryModel();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model);
}

void TestWarehouse::cleanup()
{
    m_tester.reset();
    m_pane.reset();
    m_test.reset();
    m_market.reset();
}

qint64 TestWarehouse::store(const Stored& row)
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object_Inventory (title, outer_id, num_iid, delist_time, has_showcase, nick, "
                  u"approve_status, num, Price, valid_thru) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 10, 7)"_s,
                  {row.title, row.outerId, QString::number(row.numIid),
                   row.delistTime.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(row.delistTime),
                   row.hasShowcase, row.nick, row.status, row.num});
    return value(u"SELECT MAX(Uniqid) FROM TB_Object_Inventory"_s).toLongLong();
}

bool TestWarehouse::refresh()
{
    QSignalSpy loaded(&m_pane->inventoryList(), &InventoryList::loaded);
    m_pane->pageShown();
    return QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 10000);
}

bool TestWarehouse::run(TopJob& job, const std::function<bool()>& start)
{
    QSignalSpy completed(&job, &TopJob::completed);
    QSignalSpy halted(&job, &TopJob::halted);
    if (!start())
        return false;
    if (!QTest::qWaitFor([&] { return !completed.isEmpty() || !halted.isEmpty(); }, 20000))
        return false;
    // A completed job loads the list again.
    return QTest::qWaitFor([&] { return !m_ctx->targetBusy().isVisible(); }, 10000);
}

void TestWarehouse::check(const QList<int>& rows)
{
    m_model->setChecked({}, false);
    m_model->setChecked(rows, true);
}

QStringList TestWarehouse::column(Cell cell) const
{
    QStringList texts;
    for (const ListRow& row : m_model->rows())
        texts << row.cells.value(cell);
    return texts;
}

QStringList TestWarehouse::checkedColumn(Cell cell) const
{
    QStringList texts;
    for (const ListRow& row : m_model->rows()) {
        if (row.checked)
            texts << row.cells.value(cell);
    }
    return texts;
}

QList<fakemarket::LoggedRequest> TestWarehouse::requests(const QString& method) const
{
    QList<fakemarket::LoggedRequest> found;
    for (const fakemarket::LoggedRequest& request : m_market->requests()) {
        if (request.method == method)
            found << request;
    }
    return found;
}

QVariant TestWarehouse::value(const QString& sql, const QVariantList& values) const
{
    return SqlUtil::scalar(m_test->db(), sql, values);
}

void TestWarehouse::setPlannedStart(const QDateTime& start, int interval, const QTime& end)
{
    namedChild<QDateTimeEdit>(m_pane.get(), u"_NowDatetime"_s)->setDateTime(start);
    namedChild<QSpinBox>(m_pane.get(), u"_Int"_s)->setValue(interval);
    namedChild<QTimeEdit>(m_pane.get(), u"_EndTime"_s)->setTime(end);
}

// ---- planned times ------------------------------------------------------------------------------------

void TestWarehouse::testPlannedTimes_data()
{
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QStringList>("planned"); // per row, top to bottom; empty: none

    const QDate day(2012, 6, 29);
    QTest::newRow("the row at the day's end keeps it, the next goes to the next day")
        << QList<bool>{true, true, true, true} << QDateTime(day, QTime(21, 50)) << 5 << QTime(22, 0)
        << QStringList{u"2012-06-30 21:50:00"_s, u"2012-06-29 22:00:00"_s, u"2012-06-29 21:55:00"_s,
                       u"2012-06-29 21:50:00"_s};
    QTest::newRow("a start past the day's end: a day each")
        << QList<bool>{true, true, true} << QDateTime(day, QTime(23, 0)) << 5 << QTime(22, 0)
        << QStringList{u"2012-07-01 23:00:00"_s, u"2012-06-30 23:00:00"_s, u"2012-06-29 23:00:00"_s};
    QTest::newRow("unchecked rows get nothing and take no time")
        << QList<bool>{true, false, true, false} << QDateTime(day, QTime(8, 0)) << 10 << QTime(22, 0)
        << QStringList{u"2012-06-29 08:10:00"_s, QString(), u"2012-06-29 08:00:00"_s, QString()};
    QTest::newRow("the interval carries over midnight")
        << QList<bool>{true, true} << QDateTime(day, QTime(23, 55)) << 10 << QTime(23, 59)
        << QStringList{u"2012-06-30 00:05:00"_s, u"2012-06-29 23:55:00"_s};
}

void TestWarehouse::testPlannedTimes()
{
    QFETCH(QList<bool>, checked);
    QFETCH(QDateTime, start);
    QFETCH(int, interval);
    QFETCH(QTime, end);
    QFETCH(QStringList, planned);
    const QMap<int, QString> times = PlannedTimes::define(checked, start, interval, end);
    QStringList rows;
    for (int r = 0; r < checked.size(); ++r)
        rows << times.value(r);
    QCOMPARE(rows, planned);
}

void TestWarehouse::testDefinePlannedTimesFromTheTab()
{
    for (const QString& title : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        store({title, title, Coasters});
    QVERIFY(refresh());
    QCOMPARE(column(InventoryRow::Title), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    setPlannedStart(QDateTime(QDate(2012, 6, 29), QTime(21, 50)), 5, QTime(22, 0));
    auto* define = namedChild<QToolButton>(m_pane.get(), u"RzToolButton3"_s);

    // Nothing checked: a warning. Refused: nothing written.
    define->click();
    QCOMPARE(m_test->prompt().texts(), QStringList{u"请勾选要定义\"计划上架时间\"的宝贝"_s});
    check({0, 1, 2, 3});
    m_test->prompt().queue(false);
    define->click();
    QCOMPARE(column(InventoryRow::PlannedTime), QStringList(4, QString()));

    m_test->prompt().queue(true);
    define->click();
    QCOMPARE(m_test->prompt().last().text, u"是否要对勾选的宝贝定义\"计划上架时间\"?"_s);
    QCOMPARE(column(InventoryRow::PlannedTime),
             (QStringList{u"2012-06-30 21:50:00"_s, u"2012-06-29 22:00:00"_s, u"2012-06-29 21:55:00"_s,
                          u"2012-06-29 21:50:00"_s}));
    // The check marks stay; nothing was sent or stored.
    QCOMPARE(checkedColumn(InventoryRow::Title).size(), 4);
    QVERIFY(m_market->requests().isEmpty());
    QVERIFY(value(u"SELECT list_time FROM TB_Object_Inventory WHERE list_time IS NOT NULL"_s).isNull());

    // A refresh forgets them.
    QVERIFY(refresh());
    QCOMPARE(column(InventoryRow::PlannedTime), QStringList(4, QString()));
}

// ---- the list -----------------------------------------------------------------------------------------

void TestWarehouse::testRowTexts_data()
{
    QTest::addColumn<QString>("delistTime");
    QTest::addColumn<QString>("hasShowcase");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("showcase");
    // The mock clock says 2026-12-16 09:30:00.
    QTest::newRow("ahead, the remainders of each unit")
        << u"2026-12-17 11:35:59"_s << u"true"_s << u"1天2小时5分钟"_s << u"已推荐"_s;
    QTest::newRow("past: the time since, in the same form")
        << u"2026-12-14 09:00:00"_s << u" true "_s << u"2天0小时30分钟"_s << u"已推荐"_s;
    QTest::newRow("under a minute") << u"2026-12-16 09:30:59"_s << u"false"_s << u"0天0小时0分钟"_s << u"未推荐"_s;
    QTest::newRow("no delisting time, no showcase value") << QString() << QString() << QString() << u"未推荐"_s;
}

void TestWarehouse::testRowTexts()
{
    QFETCH(QString, delistTime);
    QFETCH(QString, hasShowcase);
    QFETCH(QString, remaining);
    QFETCH(QString, showcase);
    store({u"竹编杯垫"_s, u"K1"_s, Coasters, delistTime, hasShowcase});
    QVERIFY(refresh());
    QCOMPARE(m_model->rowCount(), 1);
    const ListRow& row = m_model->row(0);
    QCOMPARE(row.cells.value(InventoryRow::DelistTime), delistTime);
    QCOMPARE(row.cells.value(InventoryRow::Remaining), remaining);
    QCOMPARE(row.cells.value(InventoryRow::Showcase), showcase);
    QCOMPARE(row.cells.value(InventoryRow::Status), u"已下架"_s);
    QVERIFY(!row.checked);
}

void TestWarehouse::testAssociations_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("onlyOnSale");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("codes");

    // On sale first, then by delisting time; another account's row never shows, the same account in other
    // letter case does.
    QTest::newRow("all") << u"_chkInventory00"_s << true << QString()
                         << QStringList{u"K4"_s, u""_s, u"K2"_s, u"K1"_s, u"K3"_s};
    QTest::newRow("keyword in the title") << u"_chkInventory00"_s << true << u"桌布"_s << QStringList{u"K2"_s};
    QTest::newRow("keyword in the item id")
        << u"_chkInventory00"_s << true << QString::number(Cloth) << QStringList{u"K2"_s};
    // Typed "%" and "_" are characters, not wildcards: no title holds them.
    QTest::newRow("a typed underscore") << u"_chkInventory00"_s << true << u"_"_s << QStringList{};
    QTest::newRow("a typed percent sign") << u"_chkInventory00"_s << true << u"%"_s << QStringList{};
    QTest::newRow("price list") << u"_chkInventory01"_s << true << QString() << QStringList{u"K1"_s};
    QTest::newRow("stock list: once per stock row")
        << u"_chkInventory02"_s << true << QString() << QStringList{u"K2"_s, u"K1"_s, u"K1"_s};
    QTest::newRow("source list, on sale only") << u"_chkInventory03"_s << true << QString() << QStringList{u"K1"_s};
    QTest::newRow("source list, any state, by either code")
        << u"_chkInventory03"_s << false << QString() << QStringList{u"K2"_s, u"K1"_s};
}

void TestWarehouse::testAssociations()
{
    QFETCH(QString, choice);
    QFETCH(bool, onlyOnSale);
    QFETCH(QString, keyword);
    QFETCH(QStringList, codes);
    store({u"竹编杯垫"_s, u"K1"_s, Coasters, u"2026-12-20 10:00:00"_s});
    store({u"棉麻桌布"_s, u"K2"_s, Cloth, u"2026-12-18 10:00:00"_s});
    store({u"无编码"_s, QString(), 7100000005, u"2026-12-17 10:00:00"_s});
    store({u"小写帐号"_s, u"K3"_s, 7100000006, u"2026-12-21 10:00:00"_s, QString(), Shop.toLower()});
    store({u"已上架"_s, u"K4"_s, 7100000007, u"2026-12-30 10:00:00"_s, QString(), Shop, u"onsale"_s});
    store({u"别家"_s, u"K1"_s, OtherItem, QString(), QString(), OtherShop});
    const QSqlDatabase db = m_test->db();
    SqlUtil::exec(db, u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('K1', 15), ('K9', 3)"_s);
    SqlUtil::exec(db,
                  u"INSERT INTO TB_Source_Stock (outer_id, color, sku, num) VALUES ('K1', '红', 'M', 1), "
                  u"('K1', '红', 'L', 2), ('K2', '蓝', 'M', 3), ('', '', '', 4)"_s);
    // Source entries: K1 on sale, K2 as a replacement code off sale, an entry without a code, and the
    // target item list (Tag 1), which is no source.
    SqlUtil::exec(db,
                  u"INSERT INTO TB_URL (Tag, uGroup, outer_id, outer_id2, approve_status) VALUES "
                  u"(0, 1, 'K1', '', 'onsale'), (0, 1, 'X', 'K2', 'instock'), (0, 1, '', '', 'onsale'), "
                  u"(1, 1, 'K3', '', 'onsale')"_s);

    namedChild<QRadioButton>(m_pane.get(), choice)->click();
    QVERIFY(QTest::qWaitFor([&] { return !isBusy(*m_ctx); }, 10000));
    auto* onlyOnSaleBox = namedChild<QCheckBox>(m_pane.get(), u"_chkOnlyOnSales"_s);
    if (onlyOnSaleBox->isChecked() != onlyOnSale)
        onlyOnSaleBox->click();
    namedChild<QLineEdit>(m_pane.get(), u"_InventoryKeyword"_s)->setText(u"  "_s + keyword + u" "_s);
    QVERIFY(refresh());
    QCOMPARE(column(InventoryRow::OuterId), codes);
    QCOMPARE(namedChild<QLabel>(m_pane.get(), u"_PanelInventory"_s)->text(),
             u"  当前仓库显示 "_s + QString::number(codes.size()) + u"  项"_s);
}

void TestWarehouse::testOnlyOnSaleFollowsTheSourceAssociation()
{
    auto* onlyOnSale = namedChild<QCheckBox>(m_pane.get(), u"_chkOnlyOnSales"_s);
    QVERIFY(!onlyOnSale->isEnabled());
    QVERIFY(onlyOnSale->isChecked());
    store({u"竹编杯垫"_s, u"K1"_s, Coasters});
    for (const auto& [choice, enabled] : QList<std::pair<QString, bool>>{
             {u"_chkInventory03"_s, true}, {u"_chkInventory02"_s, false}, {u"_chkInventory00"_s, false}}) {
        QSignalSpy loaded(&m_pane->inventoryList(), &InventoryList::loaded);
        namedChild<QRadioButton>(m_pane.get(), choice)->click();
        QCOMPARE(onlyOnSale->isEnabled(), enabled);
        // Each choice shows the list anew.
        QVERIFY(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 10000));
    }
    QCOMPARE(m_model->rowCount(), 1);
}

// ---- download -----------------------------------------------------------------------------------------

void TestWarehouse::testDownload_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("pageNo");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("sentQ"); // "-": left out
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no condition: q left out")
        << u"   "_s << 1 << 200 << u"-"_s << QStringList{u"棉麻桌布"_s, u"竹编杯垫 四片装"_s};
    QTest::newRow("a condition, trimmed") << u" 杯垫 "_s << 1 << 200 << u"杯垫"_s << QStringList{u"竹编杯垫 四片装"_s};
    QTest::newRow("the second page of one") << QString() << 2 << 1 << u"-"_s << QStringList{u"棉麻桌布"_s};
    QTest::newRow("the furthest page the controls allow: nothing")
        << QString() << 101 << 200 << u"-"_s << QStringList();
}

void TestWarehouse::testDownload()
{
    QFETCH(QString, condition);
    QFETCH(int, pageNo);
    QFETCH(int, pageSize);
    QFETCH(QString, sentQ);
    QFETCH(QStringList, titles);
    // A row of an earlier download goes.
    store({u"旧的"_s, u"K0"_s, 7100000009});
    namedChild<QLineEdit>(m_pane.get(), u"_q"_s)->setText(condition);
    namedChild<QSpinBox>(m_pane.get(), u"_page_no"_s)->setValue(pageNo);
    namedChild<QSpinBox>(m_pane.get(), u"_page_size"_s)->setValue(pageSize);
    m_test->prompt().queue(true);
    QVERIFY(run(m_pane->downloadJob(), [&] {
        namedChild<QToolButton>(m_pane.get(), u"_inventory"_s)->click();
        return m_pane->downloadJob().isRunning();
    }));

    QCOMPARE(m_test->prompt().texts(),
             (QStringList{u"是否下载仓库中的宝贝列表?"_s, u"完成\"下载仓库宝贝列表\",请确认."_s}));
    const QList<fakemarket::LoggedRequest> sent = requests(InventoryMethod);
    QCOMPARE(sent.size(), 1);
    const QMap<QString, QString>& params = sent.first().params;
    QCOMPARE(params.value(u"q"_s, u"-"_s), sentQ);
    QCOMPARE(params.value(u"page_no"_s), QString::number(pageNo));
    QCOMPARE(params.value(u"page_size"_s), QString::number(pageSize));
    QCOMPARE(params.value(u"session"_s), Session);
    QCOMPARE(params.value(u"fields"_s),
             u"seller_cids,nick,approve_status,title,num,price,outer_id,num_iid,list_time,"
             u"delist_time,valid_thru,has_showcase"_s);

    // The list shows the new page, which replaced the table.
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_Object_Inventory"_s).toInt(), titles.size());
    QCOMPARE(column(InventoryRow::Title), titles);
    if (titles.contains(u"竹编杯垫 四片装"_s)) {
        const ListRow& row = m_model->row(int(titles.indexOf(u"竹编杯垫 四片装"_s)));
        QCOMPARE(row.cells,
                 (QStringList{u"竹编杯垫 四片装"_s, u"K1"_s, u"2024-03-13 20:00:00"_s, u"2024-03-20 20:00:00"_s,
                              row.cells.value(InventoryRow::Remaining), QString(), u"已推荐"_s, u"7"_s, u"18"_s,
                              u"19.9"_s, QString::number(Coasters), QString(), u"已下架"_s, Shop}));
        QCOMPARE(value(u"SELECT seller_cids FROM TB_Object_Inventory WHERE num_iid = ?"_s, {QString::number(Coasters)})
                     .toString(),
                 u",12,"_s);
    }
    QVERIFY(!m_ctx->targetBusy().isVisible());
}

void TestWarehouse::testDownloadStops_data()
{
    QTest::addColumn<bool>("transport");
    QTest::addColumn<QString>("message");
    QTest::newRow("error response") << false << u"下载失败.\r\n错误原因: Remote service error,isv.x,不可修改"_s;
    QTest::newRow("transport failure") << true << NetworkError;
}

void TestWarehouse::testDownloadStops()
{
    QFETCH(bool, transport);
    QFETCH(QString, message);
    store({u"旧的"_s, u"K0"_s, 7100000009});
    QVERIFY(refresh());
    m_market->failCall(InventoryMethod, 1, transport ? transportFailure() : refusal());
    m_test->prompt().queue(true);
    QSignalSpy halted(&m_pane->downloadJob(), &TopJob::halted);
    QVERIFY(m_pane->downloadJob().inventoryClick(QString(), 1, 200));
    QVERIFY(QTest::qWaitFor([&] { return !halted.isEmpty(); }, 20000));

    QCOMPARE(m_test->prompt().last().text, message);
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Error);
    // Never a panel left hanging; the table and the list as they were.
    QVERIFY(!isBusy(*m_ctx));
    QCOMPARE(value(u"SELECT group_concat(title) FROM TB_Object_Inventory"_s).toString(), u"旧的"_s);
    QCOMPARE(column(InventoryRow::Title), QStringList{u"旧的"_s});
}

// ---- planned times sent -------------------------------------------------------------------------------

void TestWarehouse::testSendPlannedTimes()
{
    const qint64 coasters = store({u"竹编杯垫"_s, u"K1"_s, Coasters});
    const qint64 cloth = store({u"棉麻桌布"_s, u"K2"_s, Cloth});
    QVERIFY(refresh());
    setPlannedStart(QDateTime(QDate(2026, 12, 16), QTime(21, 55)), 5, QTime(22, 0));
    check({0, 1});
    m_test->prompt().queue(true);
    namedChild<QToolButton>(m_pane.get(), u"RzToolButton3"_s)->click();
    QStringList captions;
    BusyPanel& panel = m_ctx->targetBusy();
    connect(&panel, &BusyPanel::changed, this, [&] {
        if (panel.isVisible() && (captions.isEmpty() || captions.last() != panel.caption()))
            captions << panel.caption();
    });
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(run(m_pane->plannedListingJob(), [&] {
        namedChild<QToolButton>(m_pane.get(), u"_planupload"_s)->click();
        return m_pane->plannedListingJob().isRunning();
    }));

    QCOMPARE(m_test->prompt().texts(),
             (QStringList{u"是否要执行\"上传计划上架时间\"?"_s, u"完成执行上传计划上架时间,请确认."_s}));
    QCOMPARE(captions,
             (QStringList{u"店铺:LeafShop小店\r\n正在执行上传计划上架时间...(0%)"_s,
                          u"店铺:LeafShop小店\r\n正在执行上传计划上架时间...(50%)"_s, u"完成执行上传计划上架时间."_s}));
    // Sent from the top; each row's planned time became its listing time, in the shop, the list and the store.
    const QList<fakemarket::LoggedRequest> sent = requests(UpdateMethod);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).params.value(u"num_iid"_s), QString::number(Coasters));
    QCOMPARE(sent.at(0).params.value(u"list_time"_s), u"2026-12-16 22:00:00"_s);
    QCOMPARE(sent.at(1).params.value(u"list_time"_s), u"2026-12-16 21:55:00"_s);
    QCOMPARE(m_market->catalogue().findItem(Cloth)->listTime, u"2026-12-16 21:55:00"_s);
    QCOMPARE(column(InventoryRow::ListTime), (QStringList{u"2026-12-16 22:00:00"_s, u"2026-12-16 21:55:00"_s}));
    QCOMPARE(column(InventoryRow::PlannedTime), QStringList(2, QString()));
    QVERIFY(checkedColumn(InventoryRow::Title).isEmpty());
    QCOMPARE(value(u"SELECT list_time FROM TB_Object_Inventory WHERE Uniqid = ?"_s, {coasters}).toString(),
             u"2026-12-16 22:00:00"_s);
    QCOMPARE(value(u"SELECT list_time FROM TB_Object_Inventory WHERE Uniqid = ?"_s, {cloth}).toString(),
             u"2026-12-16 21:55:00"_s);
}

void TestWarehouse::testSendPlannedTimesOnlyPlannedRows_data()
{
    QTest::addColumn<QList<int>>("planned"); // the checked rows given a planned time
    QTest::addColumn<QStringList>("sentItems");
    QTest::newRow("rows without a time are unchecked, not sent")
        << QList<int>{1} << QStringList{QString::number(Cloth)};
    QTest::newRow("no row with a time: nothing happens") << QList<int>{} << QStringList();
}

void TestWarehouse::testSendPlannedTimesOnlyPlannedRows()
{
    QFETCH(QList<int>, planned);
    QFETCH(QStringList, sentItems);
    store({u"竹编杯垫"_s, u"K1"_s, Coasters});
    store({u"棉麻桌布"_s, u"K2"_s, Cloth});
    QVERIFY(refresh());
    for (int row : planned)
        m_model->setCell(row, InventoryRow::PlannedTime, u"2026-12-20 08:00:00"_s);
    check({0, 1});
    m_test->prompt().queue(true);
    PlannedListingJob& job = m_pane->plannedListingJob();
    const bool started = job.planuploadClick();
    QCOMPARE(started, !planned.isEmpty());
    if (started)
        QVERIFY(QTest::qWaitFor([&] { return !job.isRunning(); }, 20000));

    QStringList sent;
    for (const fakemarket::LoggedRequest& request : requests(UpdateMethod))
        sent << request.params.value(u"num_iid"_s);
    QCOMPARE(sent, sentItems);
    QVERIFY(checkedColumn(InventoryRow::Title).isEmpty());
    QCOMPARE(m_test->prompt().texts().first(), u"是否要执行\"上传计划上架时间\"?"_s);
    // Without a row to send, not even the completion message.
    QCOMPARE(m_test->prompt().texts().size(), started ? 2 : 1);
    QVERIFY(!isBusy(*m_ctx));
}

void TestWarehouse::testSendPlannedTimesStops_data()
{
    QTest::addColumn<bool>("transport");
    QTest::addColumn<QString>("message");
    QTest::newRow("error response on the second row")
        << false << u"上传计划上架时间朱败.\r\n错误原因: Remote service error,isv.x,不可修改"_s;
    QTest::newRow("transport failure on the second row") << true << NetworkError;
}

void TestWarehouse::testSendPlannedTimesStops()
{
    QFETCH(bool, transport);
    QFETCH(QString, message);
    const qint64 first = store({u"竹编杯垫"_s, u"K1"_s, Coasters});
    const qint64 second = store({u"棉麻桌布"_s, u"K2"_s, Cloth});
    QVERIFY(refresh());
    m_model->setCell(0, InventoryRow::PlannedTime, u"2026-12-20 08:05:00"_s);
    m_model->setCell(1, InventoryRow::PlannedTime, u"2026-12-20 08:00:00"_s);
    check({0, 1});
    m_market->failCall(UpdateMethod, 2, transport ? transportFailure() : refusal());
    m_test->prompt().queue(true);
    QVERIFY(run(m_pane->plannedListingJob(), [&] { return m_pane->plannedListingJob().planuploadClick(); }));

    QCOMPARE(m_test->prompt().last().text, message);
    QVERIFY(!isBusy(*m_ctx));
    // The first row is sent and stored; the second keeps its check mark and its planned time.
    QCOMPARE(value(u"SELECT list_time FROM TB_Object_Inventory WHERE Uniqid = ?"_s, {first}).toString(),
             u"2026-12-20 08:05:00"_s);
    QVERIFY(value(u"SELECT list_time FROM TB_Object_Inventory WHERE Uniqid = ?"_s, {second}).isNull());
    QCOMPARE(column(InventoryRow::ListTime), (QStringList{u"2026-12-20 08:05:00"_s, QString()}));
    QCOMPARE(column(InventoryRow::PlannedTime), (QStringList{QString(), u"2026-12-20 08:00:00"_s}));
    QCOMPARE(checkedColumn(InventoryRow::Title), QStringList{u"棉麻桌布"_s});
    QCOMPARE(m_market->catalogue().findItem(Coasters)->listTime, u"2026-12-20 08:05:00"_s);
    QVERIFY(m_market->catalogue().findItem(Cloth)->listTime.isEmpty());
}

// ---- listing at once ----------------------------------------------------------------------------------

void TestWarehouse::testListNow()
{
    // Through the stock list the coasters show twice; both rows checked, the item goes once.
    store({u"竹编杯垫"_s, u"K1"_s, Coasters, QString(), QString(), Shop, u"instock"_s, 18});
    store({u"棉麻桌布"_s, u"K2"_s, Cloth, QString(), QString(), Shop, u"instock"_s, 4});
    store({u"留在仓库"_s, u"K1"_s, 7100000008});
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source_Stock (outer_id, color, num) VALUES ('K1', '红', 1), "
                  u"('K1', '蓝', 2), ('K2', '绿', 3)"_s);
    namedChild<QRadioButton>(m_pane.get(), u"_chkInventory02"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !isBusy(*m_ctx); }, 10000));
    QCOMPARE(column(InventoryRow::Title).size(), 5);
    QList<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->row(r).cells.value(InventoryRow::Title) != u"留在仓库"_s)
            rows << r;
    }
    check(rows);
    m_ctx->debugLog().setVisible(true);
    QStringList captions;
    BusyPanel& panel = m_ctx->targetBusy();
    connect(&panel, &BusyPanel::changed, this, [&] {
        if (panel.isVisible() && (captions.isEmpty() || captions.last() != panel.caption()))
            captions << panel.caption();
    });
    m_test->prompt().queue(true);
    QVERIFY(run(m_pane->listNowJob(), [&] {
        namedChild<QToolButton>(m_pane.get(), u"_onsaleUpload"_s)->click();
        return m_pane->listNowJob().isRunning();
    }));

    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否要对仓库中勾选的宝贝执行商品立刻上架?"_s});
    QCOMPARE(captions.first(), u"店铺:LeafShop小店\r\n仓库正在执行商品立刻上架...(0%)"_s);
    QVERIFY(captions.contains(u"完成执行商品立刻上架."_s));
    QStringList sent;
    for (const fakemarket::LoggedRequest& request : requests(ListingMethod))
        sent << request.params.value(u"num_iid"_s) + u':' + request.params.value(u"num"_s);
    QCOMPARE(sent, (QStringList{QString::number(Coasters) + u":18"_s, QString::number(Cloth) + u":4"_s}));
    QCOMPARE(m_market->catalogue().findItem(Coasters)->approveStatus, u"onsale"_s);
    QCOMPARE(m_market->catalogue().findItem(Cloth)->approveStatus, u"onsale"_s);
    // The listed items left the table, and the list loaded afterwards shows what stays.
    QCOMPARE(value(u"SELECT group_concat(title) FROM TB_Object_Inventory"_s).toString(), u"留在仓库"_s);
    QCOMPARE(column(InventoryRow::Title), (QStringList(2, u"留在仓库"_s)));
    // The request bodies reach the debug view, never the session.
    const QString debug = m_ctx->debugLog().text();
    QVERIFY(debug.contains(u"method=taobao.item.update.listing"_s));
    QVERIFY(debug.contains(u"session=********"_s));
    QVERIFY(!debug.contains(Session));
}

void TestWarehouse::testListNowStops_data()
{
    QTest::addColumn<bool>("transport");
    QTest::addColumn<QString>("message");
    QTest::newRow("error response on the second row")
        << false << u"仓库商品上架失败.\r\n错误原因: Remote service error,isv.x,不可修改"_s;
    QTest::newRow("transport failure on the second row") << true << NetworkError;
}

void TestWarehouse::testListNowStops()
{
    QFETCH(bool, transport);
    QFETCH(QString, message);
    store({u"竹编杯垫"_s, u"K1"_s, Coasters, u"2026-12-17 10:00:00"_s});
    store({u"棉麻桌布"_s, u"K2"_s, Cloth, u"2026-12-18 10:00:00"_s});
    QVERIFY(refresh());
    check({0, 1});
    m_market->failCall(ListingMethod, 2, transport ? transportFailure() : refusal());
    m_test->prompt().queue(true);
    QVERIFY(run(m_pane->listNowJob(), [&] { return m_pane->listNowJob().onsaleUploadClick(); }));

    QCOMPARE(m_test->prompt().last().text, message);
    QVERIFY(!isBusy(*m_ctx));
    // The first item is listed and gone from the table; the list is not loaded again.
    QCOMPARE(value(u"SELECT group_concat(title) FROM TB_Object_Inventory"_s).toString(), u"棉麻桌布"_s);
    QCOMPARE(column(InventoryRow::Status), (QStringList{u"销售中"_s, u"已下架"_s}));
    QCOMPARE(checkedColumn(InventoryRow::Title), QStringList{u"棉麻桌布"_s});
    QCOMPARE(m_market->catalogue().findItem(Cloth)->approveStatus, u"instock"_s);
}

void TestWarehouse::testListNowQuietDuringSyncPlan()
{
    ListNowJob& job = m_pane->listNowJob();
    QVERIFY(!job.onsaleUploadClick());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"仓库中等待上架的宝贝列表中没有勾选要上架的宝贝."_s});

    // While the plan runs the job asks nothing and reports no end; a click that finds nothing checked is
    // still answered.
    m_test->prompt().clear();
    m_ctx->syncPlan().setRunning(true);
    QVERIFY(!job.onsaleUploadClick());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"仓库中等待上架的宝贝列表中没有勾选要上架的宝贝."_s});
    m_test->prompt().clear();
    store({u"棉麻桌布"_s, u"K2"_s, Cloth});
    QVERIFY(refresh());
    check({0});
    QVERIFY(run(job, [&] { return job.onsaleUploadClick(); }));
    QCOMPARE(requests(ListingMethod).size(), 1);
    QVERIFY(m_test->prompt().entries().isEmpty());
}

// ---- the list's menu ----------------------------------------------------------------------------------

void TestWarehouse::testPlannedTimesSpeakDuringSyncPlan()
{
    // Unlike listing at once, sending planned times warns and reports also while the sync plan runs.
    m_ctx->syncPlan().setRunning(true);
    PlannedListingJob& job = m_pane->plannedListingJob();
    QVERIFY(!job.planuploadClick());
    QCOMPARE(m_test->prompt().texts(), QStringList{u"没有勾选要\"上传计划上架时间\"的宝贝."_s});

    store({u"棉麻桌布"_s, u"K2"_s, Cloth});
    QVERIFY(refresh());
    setPlannedStart(QDateTime(QDate(2026, 12, 16), QTime(21, 55)), 5, QTime(22, 0));
    check({0});
    m_test->prompt().queue(true);
    namedChild<QToolButton>(m_pane.get(), u"RzToolButton3"_s)->click();
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(run(job, [&] { return job.planuploadClick(); }));
    QCOMPARE(m_test->prompt().texts(),
             (QStringList{u"是否要执行\"上传计划上架时间\"?"_s, u"完成执行上传计划上架时间,请确认."_s}));
}

void TestWarehouse::testListMenu()
{
    store({u"竹编杯垫"_s, u"K1"_s, Coasters, u"2026-12-17 10:00:00"_s});
    store({u"棉麻桌布"_s, u"K2"_s, Cloth, u"2026-12-18 10:00:00"_s});
    store({u"陶瓷餐盘"_s, u"K3"_s, Plates, u"2026-12-19 10:00:00"_s});
    QVERIFY(refresh());
    auto* view = namedChild<ReportListView>(m_pane.get(), u"_RzListView_Inventory"_s);
    QStringList captions;
    for (const QAction* action : view->actions())
        captions << action->text();
    QCOMPARE(
        captions,
        (QStringList{u"全选"_s, u"勾选所有"_s, u"取消所有勾选"_s, u"选中-勾选"_s, u"选中-取消勾选"_s, u"删除选中项"_s,
                     u"选中清除上架计划时间"_s, u"复制文本"_s, u"选中项另存为..."_s, u"打开所选项网页地址"_s}));
    const auto trigger = [&](const QString& name) { namedChild<QAction>(m_pane.get(), name)->trigger(); };

    trigger(u"_InventoryCheckAll"_s);
    QCOMPARE(checkedColumn(InventoryRow::OuterId).size(), 3);
    trigger(u"_InventoryUncheckAll"_s);
    QVERIFY(checkedColumn(InventoryRow::OuterId).isEmpty());
    view->selectionModel()->select(m_model->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    trigger(u"_InventoryCheck"_s);
    QCOMPARE(checkedColumn(InventoryRow::OuterId), QStringList{u"K2"_s});
    trigger(u"_InventoryUncheck"_s);
    QVERIFY(checkedColumn(InventoryRow::OuterId).isEmpty());

    // Clearing planned times takes the selection, not the check marks.
    for (int r = 0; r < 3; ++r)
        m_model->setCell(r, InventoryRow::PlannedTime, u"2026-12-20 08:00:00"_s);
    m_model->setChecked({0}, true);
    m_test->prompt().queue(true);
    trigger(u"_InventoryClearPlanned"_s);
    QCOMPARE(m_test->prompt().last().text, u"是否要对选定的宝贝\"清除计划上架时间\"?"_s);
    QCOMPARE(column(InventoryRow::PlannedTime),
             (QStringList{u"2026-12-20 08:00:00"_s, QString(), u"2026-12-20 08:00:00"_s}));

    // Deleting: one row is named by its code and title; the rows leave the store and the list.
    m_test->prompt().queue(true);
    trigger(u"_InventoryDelete"_s);
    QCOMPARE(m_test->prompt().last().text, u"是否要删除:K2.棉麻桌布"_s);
    QVERIFY(QTest::qWaitFor([&] { return !isBusy(*m_ctx); }, 10000));
    QCOMPARE(column(InventoryRow::OuterId), (QStringList{u"K1"_s, u"K3"_s}));
    trigger(u"_InventorySelectAll"_s);
    m_test->prompt().queue(false);
    trigger(u"_InventoryDelete"_s);
    QCOMPARE(m_test->prompt().last().text, u"是否要删除选中的 2 条记录"_s);
    QCOMPARE(value(u"SELECT group_concat(outer_id) FROM TB_Object_Inventory"_s).toString(), u"K1,K3"_s);
    view->clearSelection();
    trigger(u"_InventoryDelete"_s);
    QCOMPARE(m_test->prompt().last().text, u"请选择要删除的项"_s);
}

// ---- in the main window -------------------------------------------------------------------------------

void TestWarehouse::testMainWindowHooks()
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO _Account (UserName, Password) VALUES (?, '')"_s, {Shop});
    m_ctx->store().params().SetParam(ParamNo::LastAccount, Shop);
    store({u"竹编杯垫"_s, u"K1"_s, Coasters});
    TfrmMain window(*m_ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first load chooses the account.
    QTRY_COMPARE(namedChild<QComboBox>(&window, u"_users"_s)->currentText(), Shop);
    QCOMPARE(m_ctx->app().UserNick, Shop);
    QTRY_VERIFY(!isBusy(*m_ctx));
    auto* pane = namedChild<WarehousePane>(&window, u"_WarehousePane"_s);
    QCOMPARE(pane->inventoryModel()->rowCount(), 0);

    // The tab loads its list when it comes to the front.
    window.targetPane()->area()->setCurrentIndex(TargetArea::WarehousePage);
    QTRY_COMPARE(pane->inventoryModel()->rowCount(), 1);
    QTRY_VERIFY(!isBusy(*m_ctx));

    // The target panel's "取消" reaches the tab's jobs: a download cancelled while its answer is overdue ends
    // without a word once the time-out comes, and the table stays as it was.
    fakemarket::Fault stall;
    stall.kind = fakemarket::Fault::Stall;
    m_market->setStallMs(3000);
    m_market->failCall(InventoryMethod, 1, stall);
    InventoryDownloadJob& job = pane->downloadJob();
    QSignalSpy halted(&job, &TopJob::halted);
    m_test->prompt().clear();
    m_test->prompt().queue(true);
    QVERIFY(job.inventoryClick(QString(), 1, 200));
    m_ctx->targetBusy().requestCancel();
    QVERIFY(job.CancelFlag);
    QTRY_COMPARE(halted.size(), 1);
    QTRY_VERIFY(!isBusy(*m_ctx));
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否下载仓库中的宝贝列表?"_s});
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_Object_Inventory"_s).toInt(), 1);
}

QTEST_MAIN(TestWarehouse)
#include "tst_warehouse.moc"
