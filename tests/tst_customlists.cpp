// The custom price and stock lists: the CSV module (reading and writing), the imports with their stops
// and slices, the list queries, the cell edits, deletion, the merge of duplicate stock rows and clearing.
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/Csv.h"
#include "common/Gbk.h"
#include "source/CustomList.h"
#include "source/CustomListCommands.h"
#include "source/CustomListImport.h"
#include "source/SourceColumns.h"
#include "store/RowDeletion.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = CustomList::Kind;

namespace {
// The start of every import failure message. %1 is the number of items already imported before the
// stop, and the rest names the line and reason.
const QString Failed = u"导入失败请检查csv文件内容是否正确.\r\n其中 %1 项已被导入.ERROR:"_s;
}

class TestCustomLists : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh context and temporary directory, so database rows and prompt entries
    // never carry over between tests.
    void init();
    void cleanup();

    void testCsvFields_data();
    void testCsvFields();
    void testCsvRead_data();
    void testCsvRead();
    void testCsvWriter_data();
    void testCsvWriter();

    void testImport_data();
    void testImport();
    void testUtf8ImportsLikeGbk();
    void testImportAcrossSlices();
    void testImportQuestionAndCaption();

    void testListQueries();
    void testKeywordIsText_data();
    void testKeywordIsText();
    void testEditCell_data();
    void testEditCell();
    void testEditPriceRange();
    void testDeleteSelectedStockRows();
    void testMergeKeepsRowsThatDiffer();
    void testClear();

private:
    QString writeFile(const QByteArray& bytes);
    bool import(Kind kind, const QByteArray& bytes, bool append = false);
    QStringList rows(Kind kind) const;
    void addStock(const QString& code, const QString& article, int num);

    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCustomLists::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestCustomLists::cleanup()
{
    // The context is released before the directory that holds the imported files.
    m_test.reset();
    m_dir.reset();
}

// The static counter gives each written file a new name across the whole run, so paths never
// repeat between tests. On an open failure the path is returned anyway.
QString TestCustomLists::writeFile(const QByteArray& bytes)
{
    static int n = 0;
    const QString path = m_dir->filePath(u"list%1.csv"_s.arg(++n));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Runs the import command on a file and waits for its end.
bool TestCustomLists::import(Kind kind, const QByteArray& bytes, bool append)
{
    CustomListImport importer(m_test->ctx(), kind);
    QSignalSpy finished(&importer, &CustomListImport::finished);
    importer.importFile(writeFile(bytes), append);
    return finished.size() == 1 || finished.wait(20000);
}

// Lists every row with no keyword, drops cell 0 (the slot numberRows fills) and joins the other
// cells with '|'.
QStringList TestCustomLists::rows(Kind kind) const
{
    const CustomList list(m_test->db(), kind);
    const ListQuery query = list.rowsQuery(QString());
    QSqlQuery q = SqlUtil::exec(m_test->db(), query.sql, query.values);
    QStringList result;
    while (q.next()) {
        const ListRow row = list.readRow(q);
        result << row.cells.mid(1).join(u'|');
    }
    return result;
}

// Every stock row gets colour 红, size XL and an SKU code of code plus "-R"; article goes into
// oldcode.
void TestCustomLists::addStock(const QString& code, const QString& article, int num)
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode, num) "
                  u"VALUES (?, '红', 'XL', ?, ?, ?)"_s,
                  {code, QString(code + u"-R"_s), article, num});
}

// Field splitting keeps surrounding blanks. A quote opens a quoted field only at a field's start
// and must close right before a comma or the line's end; otherwise the quotes stay as text.
void TestCustomLists::testCsvFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("blanks kept") << u" A01 , 10.5"_s << QStringList{u" A01 "_s, u" 10.5"_s};
    QTest::newRow("empty fields") << u",x,"_s << QStringList{QString(), u"x"_s, QString()};
    QTest::newRow("quoted comma") << u"\"A,01\",10"_s << QStringList{u"A,01"_s, u"10"_s};
    QTest::newRow("doubled quotes undone") << u"\"say \"\"hi\"\"\",1"_s << QStringList{u"say \"hi\""_s, u"1"_s};
    QTest::newRow("quoted last field") << u"1,\"x,y\""_s << QStringList{u"1"_s, u"x,y"_s};
    QTest::newRow("a quote inside a field is text") << u"12\"寸,3"_s << QStringList{u"12\"寸"_s, u"3"_s};
    QTest::newRow("unclosed quote is text") << u"\"A,1"_s << QStringList{u"\"A"_s, u"1"_s};
    QTest::newRow("text after the closing quote") << u"\"A\"B,1"_s << QStringList{u"\"A\"B"_s, u"1"_s};
}

void TestCustomLists::testCsvFields()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(Csv::fields(line), fields);
}

void TestCustomLists::testCsvRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("lines"); // a bad line reads as "!"
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray utf8 = u"红色T恤,1"_s.toUtf8();
    const QByteArray gbk = Gbk::encode(u"红色T恤,1"_s);
    // CR LF, LF and a lone CR each end one line; two LFs in a row yield empty lines; a final line
    // break adds no empty line.
    QTest::newRow("line ends") << QByteArray("a\r\nb\nc\rd\r\n\n\ne") << u"GBK"_s
                               << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, QString(), QString(), u"e"_s};
    QTest::newRow("GBK") << gbk << u"GBK"_s << QStringList{u"红色T恤,1"_s};
    QTest::newRow("UTF-8 with a mark") << bom + utf8 << u"UTF-8"_s << QStringList{u"红色T恤,1"_s};
    QTest::newRow("UTF-8 without a mark") << utf8 + "\nA,2\n" << u"UTF-8"_s << QStringList{u"红色T恤,1"_s, u"A,2"_s};
    // encodeLines writes GB18030, so characters outside GBK, such as emoji, round-trip through a
    // file read as GBK.
    QTest::newRow("GB18030 beyond GBK reads back")
        << Csv::encodeLines({{u"T恤😀 𠮷"_s}}) << u"GBK"_s << QStringList{u"T恤😀 𠮷"_s};
    QTest::newRow("the euro sign of Windows' code page") << QByteArray("\x80,1") << u"GBK"_s << QStringList{u"€,1"_s};
    QTest::newRow("UTF-8 with one broken line")
        << utf8 + "\n\xE7\xBA,2\n" + utf8 << u"UTF-8"_s << QStringList{u"红色T恤,1"_s, u"!"_s, u"红色T恤,1"_s};
    QTest::newRow("GBK with a byte GBK lacks") << gbk + "\nA\xFF,2" << u"GBK"_s << QStringList{u"红色T恤,1"_s, u"!"_s};
    // The mark decides UTF-8 even when the bytes after it are not UTF-8, making the only line bad
    // rather than switching to GBK.
    QTest::newRow("a mark, then bytes that are not UTF-8") << bom + gbk << u"UTF-8"_s << QStringList{u"!"_s};
}

// Besides the lines, the test checks the encoding name that Csv::read reports, and that each bad
// line is left empty.
void TestCustomLists::testCsvRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, lines);
    const Csv::Text text = Csv::read(bytes);
    QCOMPARE(text.encoding, encoding);
    QStringList read = text.lines;
    for (qsizetype bad : text.badLines) {
        QVERIFY(read.at(bad).isEmpty()); // never garbled text
        read[bad] = u"!"_s;
    }
    QCOMPARE(read, lines);
}

// A field is quoted when it holds a comma, a quote or a line break, with inner quotes doubled;
// other fields, blanks included, are written as they are.
void TestCustomLists::testCsvWriter_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringList{u"A1"_s, u" x "_s, QString()} << u"A1, x ,"_s;
    QTest::newRow("comma") << QStringList{u"T恤,白"_s, u"1"_s} << u"\"T恤,白\",1"_s;
    QTest::newRow("quote") << QStringList{u"12\"寸"_s} << u"\"12\"\"寸\""_s;
    QTest::newRow("line break") << QStringList{u"a\r\nb"_s} << u"\"a\r\nb\""_s;
}

void TestCustomLists::testCsvWriter()
{
    QFETCH(QStringList, values);
    QFETCH(QString, line);
    QCOMPARE(Csv::line(values), line);
    // What the writer quotes the reader reads back (line breaks aside: a quoted field stays on its line).
    if (!line.contains(u'\n'))
        QCOMPARE(Csv::fields(Csv::line(values)), values);
    // encodeLines ends each line with CR LF, and for these characters its GB18030 bytes equal
    // GBK's.
    QCOMPARE(Csv::encodeLines({values}), Gbk::encode(line + u"\r\n"_s)); // GB18030 writes GBK's bytes
}

// kind is stored as int and cast back to Kind in the test. message is matched as a prefix because
// failure messages go on with detail.
void TestCustomLists::testImport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("message"); // how the message begins
    QTest::addColumn<QStringList>("stored");
    const QString pricesDone = u"导入商品价格数据,请确认. 共 "_s;
    QTest::newRow("price: blanks around the code stay, 10.5")
        << int(Kind::Price) << QByteArray(" A01 ,10.5\r\n\r\nB02,8\r\n") << false << pricesDone + u"2 项"_s
        << QStringList{u" A01 |10.5"_s, u"B02|8"_s};
    QTest::newRow("price: a header line fails at line 1, replace mode empties the list")
        << int(Kind::Price) << Gbk::encode(u"主商家编码,价格\r\nA01,1\r\n"_s) << false << Failed.arg(0)
        << QStringList();
    // Append mode keeps OLD. N1 goes in, N2 fails, and N3 is never read, so the message reports 1
    // item.
    QTest::newRow("price: append keeps the old rows, the bad line stops the rest")
        << int(Kind::Price) << QByteArray("N1,2\nN2,x\nN3,4\n") << true << Failed.arg(1)
        << QStringList{u"OLD|1"_s, u"N1|2"_s};
    QTest::newRow("price: a quoted code holding a comma") << int(Kind::Price) << QByteArray("\"A,01\",3.25\n") << false
                                                          << pricesDone + u"1 项"_s << QStringList{u"A,01|3.25"_s};
    QTest::newRow("stock: five fields is a bad line")
        << int(Kind::Stock) << Gbk::encode(u"S1,红,XL,S1-R,K1,5\nS2,红,XL,S2-R,5\nS3,红,XL,S3-R,K3,5\n"_s) << false
        << Failed.arg(1) << QStringList{u"S1|红|XL|S1-R|K1|5"_s};
    QTest::newRow("stock: a quantity that is not whole is a bad line")
        << int(Kind::Stock) << QByteArray("S1,a,b,c,d,1.5\n") << false << Failed.arg(0) << QStringList();
    // Beyond anything the marketplace takes, and nothing overflows.
    const QString price = Failed.arg(1) + u"第 2 行: 价格超出范围(最大为 100000000)"_s;
    QTest::newRow("price: 100000000 is the largest") << int(Kind::Price) << QByteArray("A01,100000000\nB02,1e20\n")
                                                     << false << price << QStringList{u"A01|100000000"_s};
    QTest::newRow("price: a cent more is a bad line")
        << int(Kind::Price) << QByteArray("A01,1\nB02,100000000.01\n") << false << price << QStringList{u"A01|1"_s};
    const QString quantity = Failed.arg(1) + u"第 2 行: 数量超出范围(最大为 999999999)"_s;
    // The first lines are valid UTF-8, so the file is read as UTF-8. The third line's bad bytes
    // stop the import there, after two items.
    QTest::newRow("stock: bytes that are not UTF-8 stop the import at their line")
        << int(Kind::Stock)
        << QByteArray(u"S1,红,XL,S1-R,K1,5\nS2,红,XL,S2-R,K2,5\n"_s.toUtf8() + "S3,\xE7\xBA,XL,S3-R,K3,5\n") << false
        << Failed.arg(2) + u"第 3 行: 含有不能按 UTF-8 编码读取的字节"_s
        << QStringList{u"S1|红|XL|S1-R|K1|5"_s, u"S2|红|XL|S2-R|K2|5"_s};
    // Negative quantities down to -999999999 are accepted; 1000000000 is refused with the range
    // message.
    QTest::newRow("stock: 999999999 either way is the largest")
        << int(Kind::Stock) << QByteArray("S1,a,b,c,d,-999999999\nS2,a,b,c,d,1000000000\n") << false << quantity
        << QStringList{u"S1|a|b|c|d|-999999999"_s};
}

// OLD rows in both tables show whether replace mode cleared them. importFile shows no file dialog
// or preview, so the only prompt entry is the result message, and its icon follows success or
// failure.
void TestCustomLists::testImport()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, file);
    QFETCH(bool, append);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    // An old row that replace mode drops.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('OLD', 1)"_s);
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Stock (outer_id, num) VALUES ('OLD', 1)"_s);
    QVERIFY(import(Kind(kind), file, append));
    QCOMPARE(m_test->prompt().entries().size(), 1);
    QVERIFY2(m_test->prompt().last().text.startsWith(message), qPrintable(m_test->prompt().last().text));
    const bool failed = message.startsWith(u"导入失败"_s);
    QCOMPARE(m_test->prompt().last().icon, failed ? Prompt::Icon::Warning : Prompt::Icon::Information);
    QCOMPARE(rows(Kind(kind)), stored);
    // The busy panel must be hidden again once the import ends, whether it failed or not.
    QVERIFY(!m_test->ctx().sourceBusy().isVisible());
}

// The same text imported as GBK, as marked UTF-8 and as unmarked UTF-8 must store identical rows.
// Each import replaces the previous one, so the lists compare like for like.
void TestCustomLists::testUtf8ImportsLikeGbk()
{
    const QString text = u"纯棉T恤,白色,XL,T1-W,货001,7\r\n马克杯,,,,,3\r\n"_s;
    QVERIFY(import(Kind::Stock, Gbk::encode(text)));
    const QStringList fromGbk = rows(Kind::Stock);
    QVERIFY(import(Kind::Stock, "\xEF\xBB\xBF" + text.toUtf8()));
    QCOMPARE(rows(Kind::Stock), fromGbk);
    QVERIFY(import(Kind::Stock, text.toUtf8()));
    QCOMPARE(rows(Kind::Stock), fromGbk);
    QCOMPARE(fromGbk.first(), u"纯棉T恤|白色|XL|T1-W|货001|7"_s);
}

// b = 2 * SliceLines + 11 puts the bad line inside the third slice. The message must report b - 1
// items and name line b, and b - 1 rows must remain.
void TestCustomLists::testImportAcrossSlices()
{
    // A bad line in the third slice: the two slices before it and its own lines before it stay.
    const int bad = 2 * CustomListImport::SliceLines + 11;
    QByteArray file;
    for (int i = 1; i <= bad + 100; ++i)
        file += i == bad ? QByteArray("broken\n") : QByteArray("C") + QByteArray::number(i) + ",1.5\n";
    QVERIFY(import(Kind::Price, file));
    QCOMPARE(m_test->prompt().last().text.left(Failed.arg(bad - 1).size()), Failed.arg(bad - 1));
    QVERIFY(m_test->prompt().last().text.contains(u"第 %1 行"_s.arg(bad)));
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Source_Price"_s).toInt(), bad - 1);
}

// Records every busy-panel caption, then steps through a cancelled file dialog, a declined
// preview, an unreadable file and finally a confirmed import.
void TestCustomLists::testImportQuestionAndCaption()
{
    CustomListImport importer(m_test->ctx(), Kind::Price);
    QSignalSpy finished(&importer, &CustomListImport::finished);
    QStringList captions;
    connect(&m_test->ctx().sourceBusy(), &BusyPanel::changed, this,
            [&] { captions << m_test->ctx().sourceBusy().caption(); });
    const QString path = writeFile("A,1\n\n\nB,2\n");
    // Cancelled dialog, then 取消 in the preview: nothing happens.
    m_test->prompt().queue(QString());
    importer.ImportClick(false);
    m_test->prompt().queue(path);
    m_test->prompt().queue(false);
    importer.ImportClick(false);
    QVERIFY(finished.isEmpty());
    QCOMPARE(m_test->prompt().entries().size(), 3); // two file dialogs and the preview
    // The preview asks what the question after the file dialog asked.
    QCOMPARE(m_test->prompt().last().kind, u"preview"_s);
    QCOMPARE(m_test->prompt().last().title, u"导入预览"_s);
    QCOMPARE(m_test->prompt().last().text, u"请确认是否要从文件导入商品价格数据?"_s);

    // A file that cannot be read is told at once.
    m_test->prompt().queue(m_dir->filePath(u"missing.csv"_s));
    importer.ImportClick(false);
    QVERIFY(m_test->prompt().last().text.startsWith(Failed.arg(0)));
    QCOMPARE(m_test->prompt().last().icon, Prompt::Icon::Warning);

    m_test->prompt().queue(path);
    m_test->prompt().queue(true);
    importer.ImportClick(false);
    QVERIFY(finished.wait(20000));
    // Entry 1 is the second file dialog; its title lists the expected columns.
    QCOMPARE(m_test->prompt().entries().at(1).title, u"导入商品价格列表-csv格式: 主商家编码,价格"_s);
    QCOMPARE(m_test->prompt().last().text, u"导入商品价格数据,请确认. 共 2 项"_s);
    // Blank lines are skipped but counted in the total.
    QVERIFY2(captions.contains(u"正在从文件导入商品价格数据...(1/4)"_s), qPrintable(captions.join(u" | "_s)));
}

// Checks keyword filtering, exclusion by account, the stock search columns, and that each query's
// count agrees with its rows.
void TestCustomLists::testListQueries()
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('A01', 10.5), ('B02', 3), "
                  u"('A03', 7)"_s);
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Object (UserID, outer_id) VALUES ('店', 'A03'), ('别店', 'B02')"_s);
    const CustomList prices(m_test->db(), Kind::Price);
    // The codes a query lists; its count must agree.
    const auto codes = [&](const ListQuery& query) -> QStringList {
        QStringList list;
        QSqlQuery q = SqlUtil::exec(m_test->db(), query.sql, query.values);
        while (q.next())
            list << q.value(0).toString();
        if (SqlUtil::scalar(m_test->db(), query.countSql, query.values).toInt() != list.size())
            return {u"count differs"_s};
        return list;
    };
    // "a0" matches A01 and A03 regardless of letter case.
    QCOMPARE(codes(prices.rowsQuery(u"a0"_s)), (QStringList{u"A01"_s, u"A03"_s}));
    // Codes the current account's target rows have are left out; another account's do not count.
    QCOMPARE(codes(prices.rowsQuery(QString(), u"店"_s)), (QStringList{u"A01"_s, u"B02"_s}));

    addStock(u"S1"_s, u"K1"_s, 1);
    addStock(u"T2"_s, u"K2"_s, 2);
    const CustomList stock(m_test->db(), Kind::Stock);
    // The stock keyword matches the SKU code (T2-R) and the size (XL, on both rows).
    QCOMPARE(codes(stock.rowsQuery(u"T2-R"_s)), QStringList{u"T2"_s});
    QCOMPARE(codes(stock.rowsQuery(u"XL"_s)).size(), 2);
    // The article number is not searched.
    QVERIFY(codes(stock.rowsQuery(u"K1"_s)).isEmpty());

    // numberRows fills each row's first cell with its 1-based position.
    QList<ListRow> rows{ListRow{{QString(), u"x"_s}}, ListRow{{QString(), u"y"_s}}};
    numberRows(rows);
    QCOMPARE(rows.at(1).cells.first(), u"2"_s);
}

// The keyword is matched as plain text: the LIKE wildcards _ and % and the backslash must not act
// as patterns, while matching stays case-insensitive.
void TestCustomLists::testKeywordIsText_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("underscore") << QStringList{u"A_1"_s, u"AB1"_s} << u"A_1"_s << QStringList{u"A_1"_s};
    QTest::newRow("percent") << QStringList{u"500"_s, u"50%"_s} << u"50%"_s << QStringList{u"50%"_s};
    QTest::newRow("backslash") << QStringList{u"A\\1"_s, u"A1"_s} << u"A\\1"_s << QStringList{u"A\\1"_s};
    QTest::newRow("plain, letter case aside")
        << QStringList{u"AB1"_s, u"C3"_s, u"xab12"_s} << u"ab1"_s << QStringList{u"AB1"_s, u"xab12"_s};
}

void TestCustomLists::testKeywordIsText()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    for (const QString& code : std::as_const(codes)) {
        SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES (?, 1)"_s, {code});
        addStock(code, u"K"_s, 1);
    }
    // Price and stock lists are checked alike, with the rows and the count query both required to
    // agree with found.
    for (const Kind kind : {Kind::Price, Kind::Stock}) {
        const ListQuery query = CustomList(m_test->db(), kind).rowsQuery(keyword);
        QStringList listed;
        QSqlQuery q = SqlUtil::exec(m_test->db(), query.sql, query.values);
        while (q.next())
            listed << q.value(0).toString();
        QCOMPARE(listed, found);
        QCOMPARE(SqlUtil::scalar(m_test->db(), query.countSql, query.values).toInt(), found.size());
    }
}

// typed is the user's input, shown the cell afterwards, stored the database value, and warning the
// refusal text, if any.
void TestCustomLists::testEditCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::newRow("quantity 12.0 stores 12")
        << int(CustomList::StockQuantity) << u"12.0"_s << u"12"_s << u"12"_s << QString();
    QTest::newRow("quantity -3 is refused")
        << int(CustomList::StockQuantity) << u"-3"_s << u"5"_s << u"5"_s << u"\"-3\"是负数,请输入0或更大的数."_s;
    QTest::newRow("quantity 5.7 is refused, never cut to 5")
        << int(CustomList::StockQuantity) << u"5.7"_s << u"5"_s << u"5"_s << u"\"5.7\"不是整数."_s;
    QTest::newRow("colour") << int(CustomList::StockColor) << u" 黑 "_s << u" 黑 "_s << u" 黑 "_s << QString();
    const QString range = u"数量超出范围(最大为 999999999)."_s;
    QTest::newRow("quantity 999999999 is the largest")
        << int(CustomList::StockQuantity) << u"999999999"_s << u"999999999"_s << u"999999999"_s << QString();
    QTest::newRow("quantity 1000000000 is refused")
        << int(CustomList::StockQuantity) << u"1000000000"_s << u"5"_s << u"5"_s << range;
    QTest::newRow("a quantity no number type holds is refused")
        << int(CustomList::StockQuantity) << u"100000000000000000000"_s << u"5"_s << u"5"_s << range;
}

// A call with no selected rows only asks the user to select. After that, the typed value goes
// through validation into both the model cell and the database column.
void TestCustomLists::testEditCell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, warning);
    addStock(u"S1"_s, u"K1"_s, 5);
    ReportListModel list(SourceColumns::stockList(), {});
    const CustomList stock(m_test->db(), Kind::Stock);
    QSqlQuery q = SqlUtil::exec(m_test->db(), stock.rowsQuery(QString()).sql);
    QVERIFY(q.next());
    list.setRows({stock.readRow(q)});
    CustomListCommands commands(m_test->ctx(), Kind::Stock);

    commands.editCell(list, {}, column, u"修改数量"_s);
    QCOMPARE(m_test->prompt().texts(), QStringList{u"请选择要修改的项."_s});

    m_test->prompt().queue(typed);
    commands.editCell(list, {0}, column, u"修改数量"_s);
    QCOMPARE(list.row(0).cells.at(column), shown);
    // storeColumn maps the list column to its database column, so one test covers both quantity
    // and colour.
    const QString storeColumn = stock.storeColumn(column);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT "_s + storeColumn + u" FROM TB_Source_Stock"_s).toString(), stored);
    // Two entries are the select request and the input; a refusal adds a third, the warning.
    QCOMPARE(m_test->prompt().texts().size(), warning.isEmpty() ? 2 : 3);
    if (!warning.isEmpty())
        QCOMPARE(m_test->prompt().last().text, warning);
}

// A price beyond the cap is refused, leaving both the stored value and the cell at 5. Exactly
// 100000000 is accepted.
void TestCustomLists::testEditPriceRange()
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('A01', 5)"_s);
    const CustomList prices(m_test->db(), Kind::Price);
    QSqlQuery q = SqlUtil::exec(m_test->db(), prices.rowsQuery(QString()).sql);
    QVERIFY(q.next());
    ReportListModel list(SourceColumns::priceList(), {});
    list.setRows({prices.readRow(q)});
    CustomListCommands commands(m_test->ctx(), Kind::Price);
    const auto edit = [&](const QString& typed) -> QString {
        m_test->prompt().queue(typed);
        commands.editCell(list, {0}, CustomList::PriceValue, u"修改价格"_s);
        return SqlUtil::moneyText(SqlUtil::scalar(m_test->db(), u"SELECT Price FROM TB_Source_Price"_s).toDouble())
            + u'|' + list.row(0).cells.at(CustomList::PriceValue);
    };
    QCOMPARE(edit(u"100000000000000000"_s), u"5|5"_s);
    QCOMPARE(m_test->prompt().last().text, u"价格超出范围(最大为 100000000)."_s);
    QCOMPARE(edit(u"100000000"_s), u"100000000|100000000"_s);
}

// Rows 1 and 3 (S2 and S4) are deleted after one confirmation, which names the count. The model
// drops them too.
void TestCustomLists::testDeleteSelectedStockRows()
{
    for (int i = 1; i <= 4; ++i)
        addStock(u"S%1"_s.arg(i), u"K"_s, i);
    const CustomList stock(m_test->db(), Kind::Stock);
    QList<ListRow> rows;
    QSqlQuery q = SqlUtil::exec(m_test->db(), stock.rowsQuery(QString()).sql);
    while (q.next())
        rows << stock.readRow(q);
    ReportListModel list(SourceColumns::stockList(), {});
    list.setRows(rows);
    m_test->prompt().queue(true);
    QCOMPARE(RowDeletion::deleteAsked(m_test->prompt(), m_test->db(), RowDeletion::Table::Stock,
                                      {CustomList::StockCode}, list, {1, 3}),
             RowDeletion::Outcome::Deleted);
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否要删除选中的 2 条记录"_s});
    QCOMPARE(this->rows(Kind::Stock), (QStringList{u"S1|红|XL|S1-R|K|1"_s, u"S3|红|XL|S3-R|K|3"_s}));
    QCOMPARE(list.rowCount(), 2);

    // With one row selected, the question names its code; the answer is no, so nothing is deleted.
    m_test->prompt().queue(false);
    RowDeletion::deleteAsked(m_test->prompt(), m_test->db(), RowDeletion::Table::Stock, {CustomList::StockCode}, list,
                             {0});
    QCOMPARE(m_test->prompt().last().text, u"是否要删除:S1"_s);
}

// Rows merge only when every column but the quantity matches. S1/K1 sums 2 + 4 = 6, while S1/K2
// and S2 stay apart. The temporary table ends with the three merged rows.
void TestCustomLists::testMergeKeepsRowsThatDiffer()
{
    addStock(u"S1"_s, u"K1"_s, 2);
    addStock(u"S1"_s, u"K2"_s, 3);
    addStock(u"S1"_s, u"K1"_s, 4);
    addStock(u"S2"_s, u"K1"_s, 1);
    CustomListCommands commands(m_test->ctx(), Kind::Stock);
    // Declining the confirmation returns false and changes nothing.
    m_test->prompt().queue(false);
    QVERIFY(!commands.mergeDuplicates());
    QCOMPARE(rows(Kind::Stock).size(), 4);

    m_test->prompt().queue(true);
    QVERIFY(commands.mergeDuplicates());
    QCOMPARE(m_test->prompt().last().text, u"完成合并重复行,请确认"_s);
    QCOMPARE(rows(Kind::Stock),
             (QStringList{u"S1|红|XL|S1-R|K1|6"_s, u"S1|红|XL|S1-R|K2|3"_s, u"S2|红|XL|S2-R|K1|1"_s}));
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Source_Stock_Tmp"_s).toInt(), 3);

    // A sum past the cap would be a quantity nobody typed: those rows stay, in their places, and are told.
    addStock(u"S3"_s, u"K1"_s, 600000000);
    addStock(u"S2"_s, u"K1"_s, 2);
    addStock(u"S3"_s, u"K1"_s, 400000000);
    addStock(u"S4"_s, u"K1"_s, 999999998);
    addStock(u"S4"_s, u"K1"_s, 1);
    m_test->prompt().queue(true);
    QVERIFY(commands.mergeDuplicates());
    QCOMPARE(m_test->prompt().texts().mid(m_test->prompt().texts().size() - 2),
             (QStringList{u"有 1 组重复行的数量合计超过 999999999,这些行未合并."_s, u"完成合并重复行,请确认"_s}));
    QCOMPARE(rows(Kind::Stock),
             (QStringList{u"S1|红|XL|S1-R|K1|6"_s, u"S1|红|XL|S1-R|K2|3"_s, u"S2|红|XL|S2-R|K1|3"_s,
                          u"S3|红|XL|S3-R|K1|600000000"_s, u"S3|红|XL|S3-R|K1|400000000"_s,
                          u"S4|红|XL|S4-R|K1|999999999"_s}));
}

// Clearing asks first, then confirms with a message; the price list is empty afterwards.
void TestCustomLists::testClear()
{
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('A', 1)"_s);
    CustomListCommands commands(m_test->ctx(), Kind::Price);
    m_test->prompt().queue(true);
    QVERIFY(commands.clear());
    QCOMPARE(m_test->prompt().texts(),
             (QStringList{u"是否执行清空自定义商品价格表?"_s, u"完成清空自定义商品价格表."_s}));
    QVERIFY(rows(Kind::Price).isEmpty());
}

QTEST_MAIN(TestCustomLists)
#include "tst_customlists.moc"
