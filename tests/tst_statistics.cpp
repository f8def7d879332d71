// The read-only checks of "简易统计工具": SKU rows per main merchant code on both sides with their details,
// and the association values that several rows share.
#include "store/SqlUtil.h"
#include "support/TestContext.h"
#include "target/Comparison.h"
#include "tools/StatisticsTools.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Account = u"我的店"_s;

QStringList texts(const QList<ListRow>& rows)
{
    QStringList list;
    for (const ListRow& row : rows)
        list << row.cells.join(u'|') + (row.highlighted ? u" red"_s : QString());
    return list;
}
} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testSummary_data();
    void testSummary();
    void testDetails();
    void testItemPages();
    void testUniqueness_data();
    void testUniqueness();
    void testOneKeyInEveryTool_data();
    void testOneKeyInEveryTool();

private:
    void source(const QString& code, const QString& color, const QString& sku, const QString& oldcode = QString());
    void target(const QString& code, const QString& color, const QString& sku, const QString& account = Account,
                const QString& oldcode = QString());

    std::unique_ptr<TestContext> m_test;
};

void TestStatistics::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
}

void TestStatistics::cleanup()
{
    m_test.reset();
}

void TestStatistics::source(const QString& code, const QString& color, const QString& sku, const QString& oldcode)
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source (outer_id, color, sku, oldcode) VALUES (?, ?, ?, ?)"_s,
                  {code, color, sku, oldcode});
}

void TestStatistics::target(const QString& code, const QString& color, const QString& sku, const QString& account,
                            const QString& oldcode)
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object (UserID, outer_id, color, sku, oldcode) VALUES (?, ?, ?, ?, ?)"_s,
                  {account, code, color, sku, oldcode});
}

void TestStatistics::testSummary_data()
{
    QTest::addColumn<bool>("differencesOnly");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all codes of the source") << false << QStringList{u"1|A|3|2 red"_s, u"2|B|1| red"_s, u"3|C|2|2"_s};
    QTest::newRow("only the differing counts") << true << QStringList{u"1|A|3|2 red"_s, u"2|B|1| red"_s};
}

void TestStatistics::testSummary()
{
    QFETCH(bool, differencesOnly);
    QFETCH(QStringList, rows);
    // Codes count as the comparison pairs them: without regard to letter case.
    for (int i = 0; i < 3; ++i)
        source(i == 2 ? u"a"_s : u"A"_s, u"c%1"_s.arg(i), u"M"_s);
    source(u"B"_s, u"c"_s, u"M"_s);
    source(u"C"_s, u"c1"_s, u"M"_s);
    source(u"C"_s, u"c2"_s, u"M"_s);
    target(u"A"_s, u"c0"_s, u"M"_s);
    target(u"a"_s, u"c1"_s, u"M"_s);
    target(u"A"_s, u"c2"_s, u"M"_s, u"别的店"_s); // another account's row does not count
    target(u"c"_s, u"c1"_s, u"M"_s);
    target(u"C"_s, u"c2"_s, u"M"_s);
    target(u"D"_s, u"c"_s, u"M"_s); // only in the target: not listed
    QCOMPARE(texts(SourceTargetCheck::summary(m_test->db(), Account, differencesOnly)), rows);
    // The scratch tables hold the counts of this build.
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM Tmp_Object"_s).toInt(), 3);
}

void TestStatistics::testDetails()
{
    source(u"A"_s, u"红"_s, u"M"_s);
    source(u"A"_s, u"黑"_s, u"L"_s);
    target(u"A"_s, u"红"_s, u"M"_s, u"别的店"_s);
    target(u"A"_s, u"黑"_s, u"L"_s);
    source(u"B"_s, u"红"_s, u"M"_s);
    // Every source row with every target row of the code, of any account: two of the four pairs match.
    QCOMPARE(texts(SourceTargetCheck::sourceDetail(m_test->db(), u"A"_s)),
             (QStringList{u"1|A|红|M|0"_s, u"2|A|红|M|1 red"_s, u"3|A|黑|L|1 red"_s, u"4|A|黑|L|0"_s}));
    // A source row without a target row is one unpaired row.
    QCOMPARE(texts(SourceTargetCheck::sourceDetail(m_test->db(), u"B"_s)), QStringList{u"1|B|红|M|1 red"_s});
    // The target detail lists the current account's rows only.
    QCOMPARE(texts(SourceTargetCheck::targetDetail(m_test->db(), u"A"_s, Account)), QStringList{u"1|A|黑|L"_s});
}

void TestStatistics::testItemPages()
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_URL (Tag, outer_id, num_iid) VALUES (0, 'A', ' 11 '), "
                  u"(1, 'A', '12'), (0, 'B', '13'), (0, 'C', '14')"_s);
    QCOMPARE(SourceTargetCheck::itemPages(m_test->db(), {u"A"_s, u"C"_s, u"x') OR 1=1 --"_s}, u"http://i/item.htm"_s),
             (QStringList{u"http://i/item.htm?id=11"_s, u"http://i/item.htm?id=14"_s}));
}

void TestStatistics::testUniqueness_data()
{
    QTest::addColumn<int>("association");
    QTest::addColumn<QStringList>("targetGroups");
    // Two rows A/红/M, one A/红/L; AB/C and A/BC share the key "ABC" but not the code.
    QTest::newRow("主商家编码+颜色+SKU(尺码)") << 0 << QStringList{u"1|A|A红M|2"_s};
    QTest::newRow("货号+颜色 groups across main codes") << 7 << QStringList{u"1|H1|H1红|3"_s};
}

void TestStatistics::testUniqueness()
{
    QFETCH(int, association);
    QFETCH(QStringList, targetGroups);
    target(u"A"_s, u"红"_s, u"M"_s, Account, u"H1"_s);
    target(u"A"_s, u"红"_s, u"M"_s, Account, u"H1"_s);
    target(u"X"_s, u"红"_s, u"L"_s, Account, u"H1"_s);
    target(u"AB"_s, u"C"_s, QString(), Account, u"H2"_s);
    target(u"A"_s, u"BC"_s, QString(), Account, u"H3"_s);
    target(u"A"_s, u"红"_s, u"M"_s, u"别的店"_s, u"H1"_s);
    QCOMPARE(texts(UniquenessCheck::targetGroups(m_test->db(), association, Account)), targetGroups);
    QVERIFY(UniquenessCheck::sourceGroups(m_test->db(), association).isEmpty());
    QCOMPARE(UniquenessCheck::groupCaption(association), association == 7 ? u"货号"_s : u"主商家编码"_s);
}

void TestStatistics::testOneKeyInEveryTool_data()
{
    QTest::addColumn<QStringList>("targets"); // code/colour/size
    QTest::addColumn<QString>("sourceRow");
    QTest::addColumn<int>("nonUnique"); // groups the target list's check counts and the uniqueness tool lists
    QTest::addColumn<bool>("paired"); // the source row has a partner in the comparison and in the detail
    QTest::newRow("letter case only") << QStringList{u"A01/红/M"_s, u"a01/红/m"_s} << u"A01/红/M"_s << 1 << true;
    QTest::newRow("source spelled otherwise") << QStringList{u"A01/红/XL"_s} << u"a01/红/xl"_s << 0 << true;
    QTest::newRow("different codes") << QStringList{u"A01/红/M"_s, u"A02/红/M"_s} << u"A03/红/M"_s << 0 << false;
    // The store folds ASCII letters only: a full-width letter is another value everywhere.
    QTest::newRow("full-width letter") << QStringList{u"Ａ01/红/M"_s, u"a01/红/M"_s} << u"A01/红/M"_s << 0 << true;
}

void TestStatistics::testOneKeyInEveryTool()
{
    QFETCH(QStringList, targets);
    QFETCH(QString, sourceRow);
    QFETCH(int, nonUnique);
    QFETCH(bool, paired);
    for (const QString& row : targets) {
        const QStringList parts = row.split(u'/');
        target(parts.at(0), parts.at(1), parts.at(2));
    }
    const QStringList parts = sourceRow.split(u'/');
    source(parts.at(0), parts.at(1), parts.at(2));

    Comparison::Options options;
    options.association = 0;
    options.account = Account;
    options.mode = Comparison::ViewMode::All;
    QCOMPARE(Comparison::nonUniqueGroups(m_test->db(), options), nonUnique);
    QCOMPARE(UniquenessCheck::targetGroups(m_test->db(), 0, Account).size(), nonUnique);

    const ListQuery pairs = Comparison::query(options, Comparison::UniqueFilter::ByCaller);
    QSqlQuery q = SqlUtil::exec(m_test->db(), pairs.sql, pairs.values);
    int comparisonPairs = 0;
    while (q.next())
        ++comparisonPairs;
    QCOMPARE(comparisonPairs > 0, paired);
    // The detail lists the source row once per target row of its code; one of them is its partner.
    const QList<ListRow> detail = SourceTargetCheck::sourceDetail(m_test->db(), parts.at(0));
    QVERIFY(!detail.isEmpty());
    const bool detailPaired
        = std::any_of(detail.cbegin(), detail.cend(), [](const ListRow& row) { return row.cells.last() == u"0"_s; });
    QCOMPARE(detailPaired, paired);
}

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
