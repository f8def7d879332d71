/*
 * Tests the source-item list against a temporary store: the SQL that SourceList::buildQuery builds
 * for each filter and its count query, the cell texts rowFrom gives, row deletion, and
 * ChunkedFill, which reads a query's rows in pieces, emitting progress and then one finished list.
 * Before each test, init builds a fresh store holding four source rows and two target rows;
 * cleanup releases the store before the prompt it was built from, and the temporary file last. The
 * ChunkedFill tests write through StoreWrites scopes while a fill runs. A write to the source rows
 * must end in a list of new rows only, while writes tagged Other must not move the fill back.
 */
#include "common/ChunkedFill.h"
#include "common/StoreWrites.h"
#include "common/Timing.h"
#include "source/SourceList.h"
#include "store/RowDeletion.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSourceList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testFilters_data();
    void testFilters();
    void testRowTexts();
    void testDeleteRows();
    void testChunkedFillReadsEveryRow();
    void testChunkedFillNeverMixesOldAndNewRows_data();
    void testChunkedFillNeverMixesOldAndNewRows();
    void testChunkedFillIgnoresOtherTables();

private:
    void insertRows(int count, const QString& title);
    QStringList titles(SourceList::Filter filter, int association, const QString& keyword);

    // The three members are created in this order in init and released in reverse in cleanup.
    std::unique_ptr<TempStore> m_temp;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<TADOMain> m_store;
};

void TestSourceList::init()
{
    m_temp = std::make_unique<TempStore>();
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_store = std::make_unique<TADOMain>(*m_prompt);
    QVERIFY(m_store->DataModuleCreate(m_temp->storeFile()));
    const QSqlDatabase db = m_store->db();
    // The four rows cover a title with an apostrophe, a row without any codes, a lowercase code
    // b02, and a title holding % and _ for the keyword checks.
    const QList<QVariantList> source = {
        {u"O'Neil 外套"_s, u"A01"_s, u"红"_s, u"XL"_s, u"A01-R"_s, u"H1"_s},
        {u"无编码裤子"_s, QString(), u"黑"_s, u"M"_s, QString(), QString()},
        {u"小写衬衫"_s, u"b02"_s, u"蓝"_s, u"M"_s, u"B02-B"_s, u"H2"_s},
        {u"100%_纯棉"_s, u"C03"_s, u"白"_s, u"S"_s, u"C03-W"_s, QString()},
    };
    // Each row binds six values; num 3 and price 10.5 are the same for all four rows.
    for (const QVariantList& row : source)
        SqlUtil::exec(db,
                      u"INSERT INTO TB_Source (title, outer_id, color, sku, outer_id_sku, oldcode, num, price) "
                      u"VALUES (?, ?, ?, ?, ?, ?, 3, 10.5)"_s,
                      row);
    // Target rows of two accounts; one differs from its source row in letter case only.
    SqlUtil::exec(db,
                  u"INSERT INTO TB_Object (UserID, outer_id, color, sku, outer_id_sku) VALUES "
                  u"('x', 'A01', '红', 'XL', 'zz'), ('y', 'B02', '蓝', 'M', 'C03-W')"_s);
}

void TestSourceList::cleanup()
{
    m_store.reset();
    m_prompt.reset();
    m_temp.reset();
}

// Runs both the list query and its count query with the same bound values. When the count
// disagrees with the rows read, the result is the single marker "count differs", so every filter
// case also checks the count SQL.
QStringList TestSourceList::titles(SourceList::Filter filter, int association, const QString& keyword)
{
    const SourceList::Query query = SourceList::buildQuery(filter, association, keyword);
    QSqlQuery rows = SqlUtil::exec(m_store->db(), query.sql, query.values);
    QStringList list;
    while (rows.next())
        list << SourceList::rowFrom(rows).cells.first();
    const int count = SqlUtil::scalar(m_store->db(), query.countSql, query.values).toInt();
    if (count != list.size())
        return {u"count differs"_s};
    return list;
}

void TestSourceList::testFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("association");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    // The expected order puts the row without a code first, then A01, b02, C03: b02 sorts before
    // C03 although a lowercase b is above an uppercase C in plain byte order.
    QTest::newRow("all, by code") << int(SourceList::All) << 0 << QString()
                                  << QStringList{u"无编码裤子"_s, u"O'Neil 外套"_s, u"小写衬衫"_s, u"100%_纯棉"_s};
    QTest::newRow("with code") << int(SourceList::WithCode) << 0 << QString()
                               << QStringList{u"O'Neil 外套"_s, u"小写衬衫"_s, u"100%_纯棉"_s};
    QTest::newRow("without code") << int(SourceList::WithoutCode) << 0 << QString() << QStringList{u"无编码裤子"_s};
    // Code, colour and size are compared with the target rows of both accounts. A01/红/XL is under
    // account x, and b02/蓝/M matches B02 under y only when case is ignored, leaving the no-code
    // row and C03.
    QTest::newRow("target lacks: code+colour+size, any account, any case")
        << int(SourceList::NotInTarget) << 0 << QString() << QStringList{u"无编码裤子"_s, u"100%_纯棉"_s};
    // Compared by SKU code, the target holds only zz and C03-W, so only C03's row drops out.
    QTest::newRow("target lacks: SKU code") << int(SourceList::NotInTarget) << 1 << QString()
                                            << QStringList{u"无编码裤子"_s, u"O'Neil 外套"_s, u"小写衬衫"_s};
    // The keyword's quote must reach the query as a bound value; the row is still found.
    QTest::newRow("keyword with a quote") << int(SourceList::All) << 0 << u"O'Neil"_s << QStringList{u"O'Neil 外套"_s};
    QTest::newRow("keyword in the size, any case")
        << int(SourceList::WithCode) << 0 << u"xl"_s << QStringList{u"O'Neil 外套"_s};
    // "1_0" matches "100" in "100%_纯棉", because _ stands for any one character.
    QTest::newRow("underscore is a wildcard") << int(SourceList::All) << 0 << u"1_0"_s << QStringList{u"100%_纯棉"_s};
}

void TestSourceList::testFilters()
{
    QFETCH(int, filter);
    QFETCH(int, association);
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    QCOMPARE(titles(SourceList::Filter(filter), association, keyword), expected);
}

void TestSourceList::testRowTexts()
{
    // The status is padded with spaces, yet cell 9 must still show its text, so the value is
    // trimmed before it is looked up.
    SqlUtil::exec(m_store->db(),
                  u"UPDATE TB_Source SET approve_status = ' onsale ', is_fenxiao = 1, price = 14 "
                  u"WHERE outer_id = 'A01'"_s);
    const SourceList::Query query = SourceList::buildQuery(SourceList::WithCode, 0, u"外套"_s);
    QSqlQuery rows = SqlUtil::exec(m_store->db(), query.sql, query.values);
    QVERIFY(rows.next());
    const ListRow row = SourceList::rowFrom(rows);
    // Of the 14 cells, cell 4 is num, cell 5 the price (14 with no decimals), cell 9 the status
    // text and cell 12 oldcode.
    QCOMPARE(row.cells.size(), 14);
    QCOMPARE(row.cells.at(4), u"3"_s);
    QCOMPARE(row.cells.at(5), u"14"_s);
    QCOMPARE(row.cells.at(9), u"销售中"_s);
    QCOMPARE(row.cells.at(12), u"H1"_s);
    QCOMPARE(row.image, 1);
    QVERIFY(row.key > 0);
    QCOMPARE(SourceList::statusText(u"instock"_s), u"已下架"_s);
    // moneyText drops trailing zeros: 10.5 stays 10.5, and 13.57 keeps both decimals.
    QCOMPARE(SqlUtil::moneyText(10.5), u"10.5"_s);
    QCOMPARE(SqlUtil::moneyText(13.57), u"13.57"_s);
    // A price a store may hold from before the limits: shown as it is, never wrapped around.
    QCOMPARE(SqlUtil::moneyText(1e20), u"100000000000000000000"_s);
    QCOMPARE(SqlUtil::moneyText(-1e20), u"-100000000000000000000"_s);
}

void TestSourceList::testDeleteRows()
{
    const QList<qint64> keys = {
        SqlUtil::scalar(m_store->db(), u"SELECT Uniqid FROM TB_Source WHERE outer_id = 'A01'"_s).toLongLong(),
        SqlUtil::scalar(m_store->db(), u"SELECT Uniqid FROM TB_Source WHERE outer_id = 'C03'"_s).toLongLong(),
    };
    RowDeletion::deleteRows(m_store->db(), RowDeletion::Table::Source, keys);
    // The two remaining rows keep the list order: the no-code row before b02.
    QCOMPARE(titles(SourceList::All, 0, QString()), (QStringList{u"无编码裤子"_s, u"小写衬衫"_s}));
    SourceList::clearAll(m_store->db());
    QVERIFY(titles(SourceList::All, 0, QString()).isEmpty());
}

// All inserts run in one transaction with one prepared statement. Codes are zero-padded to six
// digits (K000000, K000001…), so their text order is their insert order and sorts after the seeded
// C03.
void TestSourceList::insertRows(int count, const QString& title)
{
    StoreTransaction::run(m_store->db(), [&] {
        PreparedStatement insert(m_store->db(), u"INSERT INTO TB_Source (title, outer_id) VALUES (?, ?)"_s);
        for (int i = 0; i < count; ++i)
            insert.run({QString(title + QString::number(i)), u"K%1"_s.arg(i, 6, 10, QLatin1Char('0'))});
    });
}

void TestSourceList::testChunkedFillReadsEveryRow()
{
    const QSqlDatabase db = m_store->db();
    insertRows(5000, u"宝贝 "_s);
    const Timing timing;
    StoreWrites writes;
    // The fill is told which write kind concerns it: writes of the source rows.
    ChunkedFill fill(timing, writes, StoreWrites::SourceRows);
    QSignalSpy finished(&fill, &ChunkedFill::finished);
    QSignalSpy progress(&fill, &ChunkedFill::progress);
    const SourceList::Query query = SourceList::buildQuery(SourceList::All, 0, QString());
    fill.start(query.fillSource(db), &SourceList::rowFrom);
    // start only begins the fill; the rows are read in later turns of the event loop, so it is
    // still running here.
    QVERIFY(fill.isRunning());
    QVERIFY(finished.wait());
    const auto rows = finished.first().first().value<QList<ListRow>>();
    // 5000 inserted rows plus the 4 from init give 5004. The last is 宝贝 4999, because K004999
    // sorts highest, and the last progress reports 5004 of 5004.
    QCOMPARE(rows.size(), 5004);
    QCOMPARE(rows.last().cells.first(), u"宝贝 4999"_s);
    QCOMPARE(progress.last().at(0).toInt(), 5004);
    QCOMPARE(progress.last().at(1).toInt(), 5004);
    QVERIFY(!fill.isRunning());
}

void TestSourceList::testChunkedFillNeverMixesOldAndNewRows_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("the store is written under the fill") << false;
    QTest::newRow("a newer fill is asked for") << true;
}

void TestSourceList::testChunkedFillNeverMixesOldAndNewRows()
{
    QFETCH(bool, restart);
    const QSqlDatabase db = m_store->db();
    insertRows(100000, u"旧 "_s);
    const Timing timing;
    StoreWrites writes;
    ChunkedFill fill(timing, writes, StoreWrites::SourceRows);
    QSignalSpy finished(&fill, &ChunkedFill::finished);
    QSignalSpy progress(&fill, &ChunkedFill::progress);
    const SourceList::Query query = SourceList::buildQuery(SourceList::All, 0, QString());
    fill.start(query.fillSource(db), &SourceList::rowFrom);
    // Waiting for one progress signal means that part of the list has been read; finished must not
    // have come yet.
    QVERIFY(progress.wait());
    QVERIFY(finished.isEmpty());
    {
        // A download replaces the rows while the list is half read.
        StoreWrites::Scope writing(writes);
        StoreTransaction transaction(db);
        SqlUtil::exec(db, u"DELETE FROM TB_Source"_s);
        SqlUtil::exec(db, u"INSERT INTO TB_Source (title, outer_id) VALUES ('新', 'N1')"_s);
        QVERIFY(transaction.commit());
    }
    if (restart)
        fill.start(query.fillSource(db), &SourceList::rowFrom);
    QVERIFY(finished.wait());
    // The short wait gives a second finished signal time to arrive; exactly one must have come.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    const auto rows = finished.first().first().value<QList<ListRow>>();
    // The list holds only the new row, with none of the 100000 old ones read before the write.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().cells.first(), u"新"_s);
}

void TestSourceList::testChunkedFillIgnoresOtherTables()
{
    // A download's answers go to staged rows while the list fills: each write names what it changes, and the
    // fill goes on where it was instead of starting over at every answer.
    const QSqlDatabase db = m_store->db();
    insertRows(50000, u"宝贝 "_s);
    const Timing timing;
    StoreWrites writes;
    ChunkedFill fill(timing, writes, StoreWrites::SourceRows);
    QSignalSpy finished(&fill, &ChunkedFill::finished);
    int lastDone = 0;
    bool wentBack = false;
    // Each progress opens a write scope tagged Other. If done ever falls below the last value, the
    // fill started over, and wentBack records it.
    connect(&fill, &ChunkedFill::progress, this, [&](int done, int) {
        wentBack = wentBack || done < lastDone;
        lastDone = done;
        StoreWrites::Scope answer(writes, StoreWrites::Other);
    });
    const SourceList::Query query = SourceList::buildQuery(SourceList::All, 0, QString());
    fill.start(query.fillSource(db), &SourceList::rowFrom);
    QVERIFY(finished.wait(20000));
    QVERIFY(!wentBack);
    // 50000 rows plus the 4 seeded ones: every row arrives despite the writes to other tables.
    QCOMPARE(finished.first().first().value<QList<ListRow>>().size(), 50004);
}

// No widgets are used, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestSourceList)
#include "tst_sourcelist.moc"
