/*
 * Exercises the download of stock data for the checked Source list items against the marketplace
 * simulator. Each test starts with a simulator of 41 items, a test context with a mock clock and
 * scripted prompt, a known old update time, and a record of the distinct captions the source busy
 * panel shows. A test adds TB_URL rows, starts a SourceDownloadJob through startedJob, and waits
 * for completed or halted. It then checks the requests the simulator logged, the TB_Source rows,
 * the stored update time and the prompts. The failure cases check that the previous TB_Source
 * contents and update time survive unchanged.
 */
#include "FakeMarket.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "source/SourceDownloadJob.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Done = u"完成\"下载源宝贝库存数据\",请确认."_s;
// The update time set in init. After a failed download it must still be this value.
const QString OldTime = u"2026/01/01 00:00:00"_s;
constexpr qint64 FirstId = 6000000001;

// A shop of `count` items; every third item has two SKUs.
QByteArray catalogue(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject item{{u"num_iid"_s, FirstId + i},
                         {u"title"_s, u"测试宝贝 %1"_s.arg(i + 1)},
                         {u"outer_id"_s, u"C%1"_s.arg(i + 1)},
                         {u"num"_s, 5},
                         {u"price"_s, u"19.90"_s}};
        // i = 0, 3, …, 39 gives 14 items with two SKUs. The other 27 items have none and give one
        // row each.
        if (i % 3 == 0) {
            item[u"skus"_s]
                = QJsonArray{QJsonObject{{u"sku_id"_s, 900000 + 2 * i},
                                         {u"properties"_s, u"1627207:28320"_s},
                                         {u"properties_name"_s, u"1627207:28320:颜色分类:红色;20509:28315:尺码:XL"_s},
                                         {u"quantity"_s, 2},
                                         {u"price"_s, u"19.90"_s}},
                             QJsonObject{{u"sku_id"_s, 900001 + 2 * i},
                                         {u"properties"_s, u"1627207:28341"_s},
                                         {u"properties_name"_s, u"1627207:28341:颜色分类:黑色;20509:28315:尺码:XL"_s},
                                         {u"quantity"_s, 3},
                                         {u"price"_s, u"19.90"_s}}};
        }
        items.append(item);
    }
    const QJsonObject shop{{u"nick"_s, u"测试店"_s}, {u"type"_s, u"taobao"_s}, {u"items"_s, items}};
    return QJsonDocument(QJsonObject{{u"shops"_s, QJsonArray{shop}}}).toJson();
}

// The id of item index, for example id(40) is 6000000041.
QString id(int index)
{
    return QString::number(FirstId + index);
}
} // namespace

class TestSourceDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testBatchesOfTwenty();
    void testCustomCodes_data();
    void testCustomCodes();
    void testFailedDownloadKeepsLastComplete_data();
    void testFailedDownloadKeepsLastComplete();
    void testFailedStoreStepNeverReportsSuccess_data();
    void testFailedStoreStepNeverReportsSuccess();
    void testAnswerInDeclaredCharset();
    void testCancelWhileLastRequestInFlight();
    void testNothingChecked();
    void testStoredBadIdsMended();

private:
    void addListRow(int tag, const QString& numIid, bool checked, const QString& outerId2 = QString());
    int sourceRows(const QString& where = u"1"_s);
    // Returns null when start refuses. Otherwise the caller owns the running job.
    std::unique_ptr<SourceDownloadJob> startedJob();

    std::unique_ptr<fakemarket::FakeMarket> m_market;
    // These pointers point into m_test. They must be taken again after each reopen, as
    // testStoredBadIdsMended does.
    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    QStringList m_captions;
};

void TestSourceDownload::init()
{
    m_market = std::make_unique<fakemarket::FakeMarket>();
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(catalogue(41), &error), qPrintable(error));
    QVERIFY(m_market->listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(m_market->baseUrl()));
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
    m_test->useTestApp();
    m_ctx->store().params().SetParam(ParamNo::SourceUpdateTime, OldTime);
    m_ctx->store().params().EnsureParam(ParamNo::SimpleSku, u"1"_s, u"使用简易sku(尺码)"_s);
    m_captions.clear();
    // Records a caption only while the panel is visible and only when it differs from the last
    // one, so each step appears once.
    connect(&m_ctx->sourceBusy(), &BusyPanel::changed, this, [this] {
        const BusyPanel& panel = m_ctx->sourceBusy();
        if (panel.isVisible() && (m_captions.isEmpty() || m_captions.last() != panel.caption()))
            m_captions << panel.caption();
    });
}

void TestSourceDownload::cleanup()
{
    m_test.reset();
    m_market.reset();
}

void TestSourceDownload::addListRow(int tag, const QString& numIid, bool checked, const QString& outerId2)
{
    // Every row goes into group 1. outer_id2 is empty unless given.
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO TB_URL (Tag, uGroup, bCheck, num_iid, outer_id2) VALUES (?, 1, ?, ?, ?)"_s,
                  {tag, checked ? 1 : 0, numIid, outerId2});
}

int TestSourceDownload::sourceRows(const QString& where)
{
    // where is pasted into the SQL as written. The default "1" counts every row.
    return SqlUtil::scalar(m_ctx->store().db(), u"SELECT COUNT(*) FROM TB_Source WHERE "_s + where).toInt();
}

std::unique_ptr<SourceDownloadJob> TestSourceDownload::startedJob()
{
    auto job = std::make_unique<SourceDownloadJob>(*m_ctx);
    if (!job->start())
        return nullptr;
    return job;
}

void TestSourceDownload::testBatchesOfTwenty()
{
    for (int i = 0; i < 41; ++i)
        addListRow(0, i == 7 ? u" "_s + id(i) + u" "_s : id(i), true);
    // None of these may go out.
    addListRow(0, id(0) + u"9"_s, false);
    addListRow(1, u"7000000001"_s, true);
    addListRow(0, u"  "_s, true);
    // Rows of an earlier download are replaced.
    SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO TB_Source (title) VALUES ('old')"_s);

    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(completed.wait(20000));

    const QList<fakemarket::LoggedRequest> requests = m_market->requests();
    // 41 ids go out in batches of 20: 20 + 20 + 1 gives three requests. The first has 19 commas
    // and the last holds only id(40).
    QCOMPARE(requests.size(), 3);
    QStringList sent;
    for (const auto& request : requests)
        sent << request.params.value(u"num_iids"_s).split(u',');
    QCOMPARE(requests.at(0).params.value(u"num_iids"_s).count(u','), 19);
    QCOMPARE(requests.at(2).params.value(u"num_iids"_s), id(40));
    QStringList expected;
    for (int i = 0; i < 41; ++i)
        expected << id(i);
    QCOMPARE(sent, expected);
    QVERIFY(!requests.at(0).params.contains(u"session"_s));

    // Progress is shown before each of the three requests: 0/3 is 0%, 1/3 is 33%, 2/3 is 66.7%,
    // shown as 67%. Then comes the saving caption.
    QCOMPARE(m_captions,
             (QStringList{u"正在下载源宝贝库存数据...(0%)"_s, u"正在下载源宝贝库存数据...(33%)"_s,
                          u"正在下载源宝贝库存数据...(67%)"_s, u"下载完毕,正在刷新并保存数据..."_s}));
    // 14 items with two SKUs, 27 without.
    QCOMPARE(sourceRows(), 14 * 2 + 27);
    QCOMPARE(sourceRows(u"title = 'old'"_s), 0);
    // The 14 first SKUs are red and size XL.
    QCOMPARE(sourceRows(u"color = '红色' AND sku = '尺码:XL'"_s), 14);
    // The new time comes from the test's clock, replacing OldTime.
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SourceUpdateTime), u"2026/12/16 09:30:00"_s);
    QCOMPARE(m_prompt->texts(), QStringList{Done});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Information);
    QVERIFY(!isBusy(*m_ctx));
}

void TestSourceDownload::testCustomCodes_data()
{
    QTest::addColumn<QString>("outerId2");
    QTest::addColumn<QString>("code");
    QTest::newRow("custom code, trimmed") << u" MY-01 "_s << u"MY-01"_s;
    // "null" in any letter case clears the code instead of being stored as text.
    QTest::newRow("code set to empty") << u"null"_s << QString();
    QTest::newRow("code set to empty, any case") << u"NULL"_s << QString();
}

void TestSourceDownload::testCustomCodes()
{
    QFETCH(QString, outerId2);
    QFETCH(QString, code);
    addListRow(0, id(0), true, outerId2);
    addListRow(0, id(1), true);
    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(completed.wait());
    // Item 0 has two SKUs and both rows carry the custom code. Item 1 keeps the shop's code C2.
    QCOMPARE(sourceRows(u"num_iid = '%1'"_s.arg(id(0))), 2);
    QCOMPARE(SqlUtil::scalar(m_ctx->store().db(),
                             u"SELECT COUNT(*) FROM TB_Source WHERE num_iid = ? AND outer_id = ?"_s, {id(0), code})
                 .toInt(),
             2);
    QCOMPARE(sourceRows(u"num_iid = '%1' AND outer_id = 'C2'"_s.arg(id(1))), 1);
}

void TestSourceDownload::testFailedDownloadKeepsLastComplete_data()
{
    QTest::addColumn<int>("faultKind"); // -1: no fault, the download is cancelled
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("failures"); // 0: the second request fails
    QTest::addColumn<QString>("message"); // the start of the one message shown, empty for none
    using fakemarket::Fault;
    // The expected text begins with the fault's msg and continues with ",,".
    QTest::newRow("error response") << int(Fault::ErrorResponse) << QByteArray() << 0
                                    << u"下载失败.\r\n错误原因: Remote service error,,"_s;
    QTest::newRow("truncated answer") << int(Fault::Raw)
                                      << QByteArray("<items_list_get_response><items><item><num>1</item>") << 0
                                      << u"下载失败.\r\n错误原因: 返回的数据无法读取: "_s;
    QTest::newRow("HTML page")
        << int(Fault::Raw) << QByteArray("<html><body>502 Bad Gateway</body></html>") << 0
        << u"下载失败.\r\n错误原因: 返回的数据无法读取: 不是 items_list_get_response 应答(html)"_s;
    // Six 500 answers in a row make the job give up with the network error text.
    QTest::newRow("gave up") << int(Fault::Http500) << QByteArray() << 6 << TopJob::networkErrorText();
    QTest::newRow("cancelled") << -1 << QByteArray() << 0 << QString();
}

void TestSourceDownload::testFailedDownloadKeepsLastComplete()
{
    QFETCH(int, faultKind);
    QFETCH(QByteArray, body);
    QFETCH(int, failures);
    QFETCH(QString, message);
    for (int i = 0; i < 41; ++i)
        addListRow(0, id(i), true);
    SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO TB_Source (title) VALUES ('old')"_s);
    fakemarket::Fault failure;
    failure.kind = fakemarket::Fault::Kind(faultKind);
    failure.code = u"15"_s;
    failure.msg = u"Remote service error"_s;
    failure.body = body;
    // With a count, the next answers fail. Otherwise the second items.list.get call fails with the
    // fault.
    if (failures > 0)
        m_market->failNext(failures, failure);
    else if (faultKind >= 0)
        m_market->failCall(u"taobao.items.list.get"_s, 2, failure);
    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy halted(job.get(), &TopJob::halted);
    // Cancelled straight after start. Halted must still come and no message is shown.
    if (faultKind < 0)
        job->cancel();
    QVERIFY(halted.wait(20000));

    // The last complete download and its time stay; the panel never sits frozen.
    QCOMPARE(sourceRows(), 1);
    QCOMPARE(sourceRows(u"title = 'old'"_s), 1);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SourceUpdateTime), OldTime);
    QVERIFY(!m_ctx->sourceBusy().isVisible());
    QCOMPARE(m_prompt->entries().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(m_prompt->last().text.startsWith(message), qPrintable(m_prompt->last().text));
}

void TestSourceDownload::testFailedStoreStepNeverReportsSuccess_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("preparing the rows") << u"prepare"_s;
    QTest::newRow("custom codes") << u"codes"_s;
}

void TestSourceDownload::testFailedStoreStepNeverReportsSuccess()
{
    QFETCH(QString, step);
    const QSqlDatabase db = m_ctx->store().db();
    addListRow(0, id(0), true, u"MY-01"_s);
    SqlUtil::exec(db, u"INSERT INTO TB_Source (title) VALUES ('old')"_s);
    if (step == u"prepare"_s) {
        // The rows can no longer be staged.
        SqlUtil::exec(db, u"CREATE TEMP VIEW TB_Source_Stage AS SELECT 1 AS title"_s);
        QVERIFY(!startedJob());
        QCOMPARE(m_prompt->entries().size(), 1);
        QCOMPARE(m_prompt->last().icon, Prompt::Icon::Error);
        QVERIFY(m_market->requests().isEmpty());
    } else {
        // WHERE 0 copies the columns of TB_Source without its rows.
        SqlUtil::exec(db, u"CREATE TEMP TABLE TB_Source_Stage AS SELECT * FROM main.TB_Source WHERE 0"_s);
        // Every update of the stage aborts, so the custom-code step fails after the download. The
        // failing UPDATE is written to the debug log.
        SqlUtil::exec(db,
                      u"CREATE TEMP TRIGGER refuse BEFORE UPDATE ON TB_Source_Stage "
                      u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        auto job = startedJob();
        QVERIFY(job);
        QSignalSpy halted(job.get(), &TopJob::halted);
        QVERIFY(halted.wait());
        QCOMPARE(m_prompt->entries().size(), 1);
        QVERIFY2(m_prompt->last().text.startsWith(u"下载失败.\r\n错误原因: 保存数据失败: disk full"_s),
                 qPrintable(m_prompt->last().text));
        QVERIFY(m_ctx->debugLog().text().contains(u"UPDATE"_s));
    }
    QCOMPARE(sourceRows(), 1);
    QCOMPARE(sourceRows(u"title = 'old'"_s), 1);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SourceUpdateTime), OldTime);
    QVERIFY(!m_ctx->sourceBusy().isVisible());
}

void TestSourceDownload::testAnswerInDeclaredCharset()
{
    // Titles of a GBK answer are stored as they read, not as replacement characters.
    m_market->setAnswerCharset("GBK");
    addListRow(0, id(0), true);
    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(completed.wait());
    QCOMPARE(sourceRows(u"title = '测试宝贝 1' AND color = '红色'"_s), 1);
}

void TestSourceDownload::testCancelWhileLastRequestInFlight()
{
    // Item 1 has no SKUs. The single request is already out when cancel runs, yet the job
    // completes, stores one row and reports Done.
    addListRow(0, id(1), true);
    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy completed(job.get(), &TopJob::completed);
    job->cancel();
    QVERIFY(completed.wait());
    QCOMPARE(sourceRows(), 1);
    QCOMPARE(m_prompt->texts(), QStringList{Done});
}

void TestSourceDownload::testNothingChecked()
{
    addListRow(0, id(1), false);
    SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO TB_Source (title) VALUES ('kept')"_s);
    // With no checked row, start refuses with a warning and the kept row is not touched.
    QVERIFY(!startedJob());
    QCOMPARE(m_prompt->texts(), QStringList{u"没有配置源下载源,请进入<配置源下载源>进行配置勾选"_s});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
    QCOMPARE(sourceRows(), 1);
    QVERIFY(m_market->requests().isEmpty());
}

void TestSourceDownload::testStoredBadIdsMended()
{
    // Ids stored before addresses were checked: each one failed every download of the list.
    addListRow(0, id(0) + u"&spm=a1z10.1-c"_s, true);
    addListRow(0, u"abc"_s, true);
    addListRow(0, id(1), true);
    addListRow(0, id(1) + u"#detail"_s, true); // the same item once mended
    addListRow(1, id(2) + u"&x"_s, true);
    addListRow(0, u"5.6789E+11"_s, true); // a number Excel wrote, not an id: cutting it would name another item
    addListRow(0, u"a1z10&id=456"_s, true);
    m_prompt->clear();
    // Reopening mends the stored ids. id(0)&spm… and id(2)&x are cut to their digits, which makes
    // 2 mended. "abc", "5.6789E+11", "a1z10&id=456" and id(1)#detail are deleted, which makes 4.
    // id(1)#detail is deleted because it duplicates id(1) once mended.
    QVERIFY(m_test->reopen());
    m_ctx = &m_test->ctx();
    QCOMPARE(m_prompt->texts(), QStringList{TADOMain::itemIdsMendedText(2, 4)});
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Information);
    QCOMPARE(m_prompt->last().text,
             u"商品列表中有 2 个商品ID带有网址中的多余字符(如\"123&spm=...\"),已改为其中的数字.\r\n"
             u"商品列表中有 4 个无效的商品ID(不是以数字ID开头,或修正后与已有商品重复),已删除."_s);
    // The Tag 0 list is left with id(0) and id(1). The mended id(2) is in Tag 1.
    QCOMPARE(SqlUtil::scalar(m_ctx->store().db(), u"SELECT group_concat(num_iid, ',') FROM TB_URL WHERE Tag = 0"_s)
                 .toString(),
             id(0) + u',' + id(1));
    // Said once: the next start finds nothing to mend.
    QVERIFY(m_test->reopen());
    m_ctx = &m_test->ctx();
    // Still one prompt after the second reopen: nothing was left to mend.
    QCOMPARE(m_prompt->texts().size(), 1);

    // An id that is no item number is never sent: it is named and the others are downloaded.
    addListRow(0, u"x123"_s, true);
    auto job = startedJob();
    QVERIFY(job);
    QSignalSpy completed(job.get(), &TopJob::completed);
    QVERIFY(completed.wait(20000));
    QCOMPARE(m_market->requests().size(), 1);
    // Only the two valid ids are sent, in one request.
    QCOMPARE(m_market->requests().first().params.value(u"num_iids"_s), id(0) + u',' + id(1));
    // mid(1) skips the mend message. The skip notice comes before Done.
    QCOMPARE(m_prompt->texts().mid(1), (QStringList{SourceDownloadJob::skippedIdsText({u"x123"_s}), Done}));
    QCOMPARE(SourceDownloadJob::skippedIdsText({u"x123"_s}),
             u"以下 1 个商品ID不是数字,不能下载,已跳过(请在\"配置源下载源\"中修改或删除):\r\nx123"_s);
}

QTEST_GUILESS_MAIN(TestSourceDownload)
#include "tst_sourcedownload.moc"
