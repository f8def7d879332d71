// What the lists hand to the outside world: the CSV export of the selected rows (read back by the program's
// own CSV reader and by Python's csv module), one column as clipboard text, the item page addresses and the
// page to open.
#include "common/Csv.h"
#include "common/Gbk.h"
#include "common/ListExport.h"
#include "support/TestContext.h"
#include "target/TargetColumns.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString ItemUrl = u"http://item.example.com/item.htm"_s;

// A target list row: 16 cells (the last, captionless column empty) and the row key beyond them.
ListRow targetRow(const QString& title, const QString& color, const QString& numIid)
{
    ListRow row;
    row.cells = {u"店"_s,   title,  u"K1"_s, color,       u"XL"_s,  u"3"_s,  u"5"_s,    u"9.9"_s,   u"9.9"_s,
                 u"K1-R"_s, numIid, u"77"_s, u"销售中"_s, u"1:2"_s, u"H1"_s, QString(), u"hidden"_s};
    row.key = 42;
    return row;
}
} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void testSavedFileReadsBack();
    void testSaveDialog();
    void testSaveEncoding_data();
    void testSaveEncoding();
    void testColumnText_data();
    void testColumnText();
    void testItemPages();

private:
    std::unique_ptr<ReportListModel> m_list;
};

void TestListExport::init()
{
    m_list = std::make_unique<ReportListModel>(TargetColumns::targetList(), ReportListModel::Options{true, true});
    m_list->setRows({targetRow(u"纯棉T恤, 白色 \"经典\"款"_s, QString(), u"101"_s),
                     targetRow(u"马克杯😀𠀀"_s, u"red"_s, u"102"_s), targetRow(u"帆布包"_s, QString(), QString())});
}

void TestListExport::testSavedFileReadsBack()
{
    const QList<QStringList> lines = ListExport::lines(*m_list, {0, 2});
    QCOMPARE(lines.size(), 3);
    for (const QStringList& line : lines)
        QCOMPARE(line.size(), 16);
    QCOMPARE(lines.first().first(), u"淘宝会员号"_s);
    QVERIFY(lines.first().last().isEmpty());
    const QByteArray bytes = Csv::encodeLines(lines);
    QVERIFY(Gbk::decode(bytes).startsWith(u"淘宝会员号,宝贝名称,"_s));
    QVERIFY(Gbk::decode(bytes).split(u"\r\n"_s).first().endsWith(u",货号,"_s));

    // The program's reader gives back the list's values, the title with its comma and quotes included.
    const QStringList read = Csv::read(bytes).lines;
    QCOMPARE(read.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Csv::fields(read.at(i)), lines.at(i));

    // So does Python's csv module reading the file as GBK.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QProcess python;
#ifdef Q_OS_WIN
    const QString pythonProgram = u"python"_s; // Windows installs have no python3.exe
#else
    const QString pythonProgram = u"python3"_s;
#endif
    python.start(pythonProgram,
                 {u"-c"_s,
                  u"import csv, json, sys\n"
                  u"with open(sys.argv[1], encoding='gbk', newline='') as f:\n"
                  u"    print(json.dumps(list(csv.reader(f))))\n"_s,
                  path});
    QVERIFY2(python.waitForFinished(30000), "python3 is needed by this test (scripts/install-deps.sh installs it)");
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows.at(i).toVariant().toStringList(), lines.at(i));
}

void TestListExport::testSaveDialog()
{
    TestContext test;
    QVERIFY(test.isOpen());
    test.clock().set(QDateTime(QDate(2012, 6, 29), QTime(15, 30, 0)));
    QCOMPARE(ListExport::suggestedName(u"tExport"_s, test.clock().now()), u"tExport20120629153000"_s);
    const ListExport::SaveAs saveAs{u"tExport"_s, u"完成选中项另存为,请确认."_s};

    // Cancelled: nothing written, nothing said.
    test.prompt().queue(QString());
    ListExport::save(test.ctx(), saveAs, *m_list, {1});
    QCOMPARE(test.prompt().entries().size(), 1);
    QCOMPARE(test.prompt().last().text, u"CSV (GBK) (*.csv);;CSV (UTF-8, Excel) (*.csv)\ntExport20120629153000"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.csv"_s);
    test.prompt().queue(path);
    ListExport::save(test.ctx(), saveAs, *m_list, {});
    QCOMPARE(test.prompt().last().text, u"完成选中项另存为,请确认."_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nothing selected: the header alone.
    QCOMPARE(Csv::read(file.readAll()).lines.size(), 1);
}

void TestListExport::testSaveEncoding_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("GBK, chosen at first") << QVariant(u"out.csv"_s) << false;
    QTest::newRow("GBK") << QVariant(QStringList{u"out.csv"_s, u"CSV (GBK) (*.csv)"_s}) << false;
    QTest::newRow("UTF-8 for Excel") << QVariant(QStringList{u"out.csv"_s, u"CSV (UTF-8, Excel) (*.csv)"_s}) << true;
}

void TestListExport::testSaveEncoding()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, utf8);
    TestContext test;
    QVERIFY(test.isOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.csv"_s);
    if (answer.typeId() == QMetaType::QStringList)
        answer = QStringList{path, answer.toStringList().at(1)};
    else
        answer = path;
    test.prompt().queue(answer);
    ListExport::save(test.ctx(), {u"tExport"_s, u"完成选中项另存为,请确认."_s}, *m_list, {1, 0});
    QCOMPARE(test.prompt().last().text, u"完成选中项另存为,请确认."_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The header, the mug (whose 😀 and 𠀀 GBK lacks) and the T-shirt (a title with a comma and quotes).
    const QString mug = u"店,马克杯😀𠀀,K1,red,XL,3,5,9.9,9.9,K1-R,102,77,销售中,1:2,H1,\r\n"_s;
    const QString shirt = u"店,\"纯棉T恤, 白色 \"\"经典\"\"款\",K1,,XL,3,5,9.9,9.9,K1-R,101,77,销售中,1:2,H1,\r\n"_s;
    if (utf8) {
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\xE6\xB7\x98")); // the mark, then 淘
        QVERIFY(bytes.endsWith((mug + shirt).toUtf8()));
    } else {
        // As the program has always written: GBK's bytes and GB18030's four for what GBK lacks, no mark.
        QVERIFY(bytes.startsWith(Gbk::encode(u"淘宝会员号,"_s)));
        QVERIFY(bytes.endsWith(Gbk::encodeGb18030(mug + shirt)));
        QVERIFY(bytes.contains("\x95\x32\x82\x36")); // 𠀀
    }
    // The program reads either back whole.
    const Csv::Text read = Csv::read(bytes);
    QVERIFY(read.badLines.isEmpty());
    QCOMPARE(Csv::fields(read.lines.at(1)).at(1), u"马克杯😀𠀀"_s);
}

void TestListExport::testColumnText_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty, red, empty: red and an empty line") << QList<int>{0, 1, 2} << 3 << u"red\r\n"_s;
    QTest::newRow("only empty values: nothing") << QList<int>{0, 2} << 3 << QString();
    QTest::newRow("the row caption") << QList<int>{1, 2} << 0 << u"店\r\n店"_s;
    QTest::newRow("nothing selected") << QList<int>{} << 1 << QString();
}

void TestListExport::testColumnText()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(ListExport::columnText(*m_list, rows, column), text);
}

void TestListExport::testItemPages()
{
    constexpr int NumIid = 10;
    QCOMPARE(ListExport::itemPages(*m_list, {0, 1}, NumIid, ItemUrl),
             ItemUrl + u"?id=101\r\n"_s + ItemUrl + u"?id=102"_s);
    QVERIFY(ListExport::itemPages(*m_list, {}, NumIid, ItemUrl).isEmpty());
    // Only the first selected row's page opens; a row without an item id has none.
    QCOMPARE(ListExport::pageToOpen(*m_list, {1, 0}, NumIid, ItemUrl), QUrl(ItemUrl + u"?id=102"_s));
    QVERIFY(!ListExport::pageToOpen(*m_list, {}, NumIid, ItemUrl).isValid());
    QVERIFY(!ListExport::pageToOpen(*m_list, {2}, NumIid, ItemUrl).isValid());
}

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
