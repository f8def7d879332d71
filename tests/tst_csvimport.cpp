// A CSV file's encoding at import: what is detected, what a chosen encoding reads and what the preview warns
// of, the preview's lines, and an import in the encoding the seller chose.
#include "common/CsvEncoding.h"
#include "common/CsvImportPreview.h"
#include "common/Gbk.h"
#include "common/SyncPlanState.h"
#include "source/CustomList.h"
#include "source/CustomListImport.h"
#include "store/SqlUtil.h"
#include "support/TestContext.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The UTF-8 byte order mark, prepended to text in the rows that test a marked UTF-8 file.
const QByteArray Utf8Bom("\xEF\xBB\xBF");
// The warning expected when every line decodes but the text seems not to be in the chosen
// encoding. It stands alone in some rows and follows a bad-lines warning, after a newline, in
// others.
const QString Misread = u"文件中的文字看起来不是此编码,请核对预览中的文字,或换一种文件编码."_s;

// Builds the bad-lines warning for count undecodable lines, with first as the 1-based file line of
// the first one. For example, badLines(1, 2) is expected for a file whose second line alone fails.
QString badLines(int count, int first)
{
    return u"有 %1 行无法按此编码读取,导入会在第 %2 行停止.请换一种文件编码试试."_s.arg(count).arg(first);
}

// Builds marked UTF-16: FE FF for big-endian or FF FE for little-endian, then each QChar as one
// 16-bit unit. A character beyond the BMP, such as 𠀀, is already two QChars in a QString, so it
// comes out as a surrogate pair.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        char unit[2];
        if (bigEndian)
            qToBigEndian<quint16>(c.unicode(), unit);
        else
            qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

// Written by hand rather than by a converter, which a machine without ICU lacks: "日本語テキスト,5" CR LF
// "ｱｲｳ,3" in Shift-JIS (half-width katakana are single bytes there).
const QByteArray ShiftJis("\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67,5\r\n\xB1\xB2\xB3,3\r\n");
// "Café,7" LF "naïve,8" in Windows-1252.
const QByteArray Cp1252("Caf\xE9,7\nna\xEFve,8\n");
// "中文,1" in Big5, whose bytes GB18030 reads cleanly as two kana.
const QByteArray Big5("\xA4\xA4\xA4\xE5,1\r\n");

// A preview's lines, a bad one as "!".
QStringList shown(const Csv::Text& text)
{
    // Copies the lines and overwrites each bad index with "!", so expected lists do not depend on
    // what text a bad line keeps.
    QStringList lines = text.lines;
    for (qsizetype bad : text.badLines)
        lines[bad] = u"!"_s;
    return lines;
}

// An encoding by its name, where it converts.
std::optional<Csv::Encoding> encodingNamed(const QString& name)
{
    // Tries the six encodings in this order and returns the first whose name matches and whose
    // converter exists here. nullopt lets the callers skip a row instead of failing on a machine
    // without that converter.
    for (Csv::Encoding encoding : {Csv::Encoding::Utf8, Csv::Encoding::Utf16, Csv::Encoding::Gbk,
                                   Csv::Encoding::ShiftJis, Csv::Encoding::Windows1252, Csv::Encoding::Big5}) {
        if (Csv::name(encoding) == name && Csv::isAvailable(encoding))
            return encoding;
    }
    return std::nullopt;
}
} // namespace

class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void testDetection_data();
    void testDetection();
    void testChosenEncoding_data();
    void testChosenEncoding();
    void testChoices();
    void testPreviewLines();
    void testImportInChosenEncoding_data();
    void testImportInChosenEncoding();
    void testCancelledPreviewImportsNothing();
    void testPlanRunRefusesThePreview();
};

// Each row gives the raw bytes, the label of the detected encoding, the expected warning (empty
// when there is none) and the preview lines, with a bad line as "!".
void TestCsvImport::testDetection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("detected"); // as the selector shows it
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("lines");
    const QString text = u"红色T恤,1"_s;
    // The same text gets a different label with and without the mark, so the mark is part of what
    // detection reports.
    QTest::newRow("UTF-8 with a mark") << Utf8Bom + text.toUtf8() << u"UTF-8 (带BOM)"_s << QString()
                                       << QStringList{text};
    QTest::newRow("UTF-8 without a mark") << text.toUtf8() << u"UTF-8"_s << QString() << QStringList{text};
    // The LE row carries CR LF and a second line, which shows that lines are split after UTF-16
    // decoding and not on raw bytes.
    QTest::newRow("UTF-16 LE with a mark")
        << utf16(text + u"\r\nA,2"_s, false) << u"UTF-16"_s << QString() << QStringList{text, u"A,2"_s};
    QTest::newRow("UTF-16 BE with a mark") << utf16(text, true) << u"UTF-16"_s << QString() << QStringList{text};
    QTest::newRow("GBK") << Gbk::encode(text) << u"GBK/GB18030"_s << QString() << QStringList{text};
    QTest::newRow("a GB18030 character GBK lacks")
        << Gbk::encodeGb18030(u"𠀀,1"_s) << u"GBK/GB18030"_s << QString() << QStringList{u"𠀀,1"_s};
    // Pure ASCII is valid UTF-8 too, yet detection settles on GBK/GB18030 for it.
    QTest::newRow("ASCII") << QByteArray("A01,1\r\n") << u"GBK/GB18030"_s << QString() << QStringList{u"A01,1"_s};
    // Neither reads as UTF-8, so both are taken for GBK: the preview warns.
    QTest::newRow("Shift-JIS: rare characters and a cut one")
        << ShiftJis << u"GBK/GB18030"_s << badLines(1, 2) + u'\n' + Misread
        << QStringList{u"擔杮岅僥僉僗僩,5"_s, u"!"_s};
    // left(16) keeps only the first line's bytes and drops the cut second line. Nothing fails to
    // decode, so only Misread is left.
    QTest::newRow("Shift-JIS kanji and kana alone read cleanly as rare characters")
        << ShiftJis.left(16) << u"GBK/GB18030"_s << Misread << QStringList{u"擔杮岅僥僉僗僩,5"_s};
    // "é," is no GBK character, but "ïv" is a rare one.
    QTest::newRow("Windows-1252") << Cp1252 << u"GBK/GB18030"_s << badLines(1, 1) << QStringList{u"!"_s, u"na飗e,8"_s};
    // A U+FFFD already present in valid UTF-8 still counts as a bad line.
    QTest::newRow("UTF-8 with a replacement character")
        << u"A,1\nB\uFFFD,2\n"_s.toUtf8() << u"UTF-8"_s << badLines(1, 2) << QStringList{u"A,1"_s, u"!"_s};
    QTest::newRow("UTF-8 with a broken line") << text.toUtf8() + "\n\xE7\xBA,2\n" + text.toUtf8() << u"UTF-8"_s
                                              << badLines(1, 2) << QStringList{text, u"!"_s, text};
}

// Besides the label, warning and lines, the test checks that the preview starts on the detected
// encoding and that this encoding is among those offered. It then checks that Csv::read, the path
// the import takes without a preview, yields the same lines.
void TestCsvImport::testDetection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, detected);
    QFETCH(QString, warning);
    QFETCH(QStringList, lines);
    // The header names and the empty question do not matter here; only the file bytes drive
    // detection.
    const CsvImportPreview preview(u"/x/list.csv"_s, bytes, {u"主商家编码"_s, u"价格"_s}, QString());
    QCOMPARE(Csv::label(preview.detected()), detected);
    QCOMPARE(preview.encoding(), preview.detected());
    QVERIFY(preview.encodings().contains(preview.detected()));
    QCOMPARE(preview.warning(), warning);
    QCOMPARE(shown(preview.text()), lines);
    // The import without a preview reads the same.
    QCOMPARE(shown(Csv::read(bytes)), lines);
}

void TestCsvImport::testChosenEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Shift-JIS") << ShiftJis << u"Shift-JIS"_s << QString()
                               << QStringList{u"日本語テキスト,5"_s, u"ｱｲｳ,3"_s};
    QTest::newRow("Windows-1252") << Cp1252 << u"Windows-1252"_s << QString() << QStringList{u"Café,7"_s, u"naïve,8"_s};
    QTest::newRow("Big5") << Big5 << u"Big5"_s << QString() << QStringList{u"中文,1"_s};
    // The first line ends partway through a multibyte character, so only that line is bad. The
    // next line still decodes.
    QTest::newRow("Shift-JIS a cut character")
        << QByteArray("A,\x93\xFA\x96\nB,2") << u"Shift-JIS"_s << badLines(1, 1) << QStringList{u"!"_s, u"B,2"_s};
    QTest::newRow("GBK read as Shift-JIS falls apart into half-width kana")
        << Gbk::encode(u"白色,6\r\n"_s) << u"Shift-JIS"_s << Misread << QStringList{u"ｰﾗﾉｫ,6"_s};
    QTest::newRow("GBK read as UTF-8") << Gbk::encode(u"红色,1\r\nA,2"_s) << u"UTF-8"_s << badLines(1, 1)
                                       << QStringList{u"!"_s, u"A,2"_s};
    // Read as Windows-1252, each byte of the two-byte UTF-8 "é" becomes its own character, giving
    // "CafÃ©" with no bad line, only Misread.
    QTest::newRow("UTF-8 read as Windows-1252")
        << u"Café,7"_s.toUtf8() << u"Windows-1252"_s << Misread << QStringList{u"CafÃ©,7"_s};
}

// After setEncoding, text().encoding must equal the same name that encodingNamed matched, and the
// warning and lines are recomputed for that encoding.
void TestCsvImport::testChosenEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, warning);
    QFETCH(QStringList, lines);
    const std::optional<Csv::Encoding> chosen = encodingNamed(encoding);
    // Skipping rather than failing keeps the suite passing on systems that lack a converter.
    if (!chosen)
        QSKIP("no converter for this encoding here");
    CsvImportPreview preview(u"/x/list.csv"_s, bytes, {}, QString());
    preview.setEncoding(*chosen);
    QCOMPARE(preview.encoding(), *chosen);
    QCOMPARE(preview.text().encoding, encoding);
    QCOMPARE(preview.warning(), warning);
    QCOMPARE(shown(preview.text()), lines);
}

// Checks the order of offered encodings for three kinds of input, then that an encoding not
// offered cannot be chosen.
void TestCsvImport::testChoices()
{
    const auto labels = [](const QByteArray& bytes) {
        QStringList list;
        for (Csv::Encoding encoding : Csv::choices(bytes))
            list << Csv::label(encoding);
        return list;
    };
    // The converters beyond Unicode and GBK are offered where Qt has them (ICU), else where the system's code
    // pages do (Windows).
    QStringList others;
    // These are the names under which Qt's decoder is probed; QStringDecoder::isValid is false
    // where Qt has no converter for the name.
    const QList<std::pair<const char*, QString>> legacy = {{"Shift_JIS", u"Shift-JIS (日文)"_s},
                                                           {"windows-1252", u"Windows-1252 (西文)"_s},
                                                           {"Big5", u"Big5 (繁体中文)"_s}};
    for (const auto& [name, label] : legacy) {
        if (QStringDecoder(name).isValid())
            others << label;
    }
#ifdef Q_OS_WIN
    // On Windows the expected list is all three regardless of the probe above, since the system's
    // code pages supply them.
    others = QStringList{u"Shift-JIS (日文)"_s, u"Windows-1252 (西文)"_s, u"Big5 (繁体中文)"_s};
#endif
    // Unmarked bytes offer plain UTF-8 first, then GBK/GB18030, then whatever legacy converters
    // exist.
    QCOMPARE(labels("A,1"), QStringList({u"UTF-8"_s, u"GBK/GB18030"_s}) + others);
    // With a UTF-8 mark, the marked label takes plain UTF-8's place.
    QCOMPARE(labels(Utf8Bom + "A,1"), QStringList({u"UTF-8 (带BOM)"_s, u"GBK/GB18030"_s}) + others);
    // With a UTF-16 mark, UTF-16 is inserted between UTF-8 and GBK/GB18030.
    QCOMPARE(labels(utf16(u"A,1"_s, true)), QStringList({u"UTF-8"_s, u"UTF-16"_s, u"GBK/GB18030"_s}) + others);

    // Not offered, not chosen.
    CsvImportPreview preview(u"/x/list.csv"_s, QByteArray("A,1"), {}, QString());
    // UTF-16 is not offered for these bytes, so the call leaves the encoding on the detected GBK.
    preview.setEncoding(Csv::Encoding::Utf16);
    QCOMPARE(preview.encoding(), Csv::Encoding::Gbk);
}

// Checks the preview table: the row cap, the line-number headers, extra columns, how a bad line
// looks, the re-read on a new encoding and an empty file.
void TestCsvImport::testPreviewLines()
{
    // 25 lines with blanks among them, a line with a field too many and one that is not UTF-8.
    QByteArray bytes = u"红,1,多\r\n\r\n  \r\n"_s.toUtf8() + "\xE7\xBA,2\r\n";
    for (int i = 3; i <= 25; ++i)
        bytes += u"C%1款,%1\n"_s.arg(i).toUtf8();
    CsvImportPreview preview(u"/data/价格.csv"_s, bytes, {u"主商家编码"_s, u"价格"_s}, u"请确认?"_s);
    // The tester watches the model through every later change, including the re-read, and reports
    // inconsistencies as QtTest failures.
    QAbstractItemModelTester tester(&preview.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(preview.fileName(), u"价格.csv"_s);
    QCOMPARE(Csv::name(preview.detected()), u"UTF-8"_s);
    const CsvPreviewModel& model = preview.model();
    // 25 lines exceed PreviewLines, so the model holds only the first 20 and the summary says so.
    QCOMPARE(model.rowCount(), CsvImportPreview::PreviewLines);
    QCOMPARE(preview.summary(), u"共 25 行,下面是前 20 行:"_s);
    // Three columns because the widest line has three fields. The third has no header name and
    // gets a numbered label instead.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"价格"_s);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"第 3 列"_s);
    // Rows are numbered as lines of the file, blank lines skipped.
    QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 4);
    QCOMPARE(model.headerData(19, Qt::Vertical).toInt(), 22);
    QCOMPARE(model.index(0, 2).data().toString(), u"多"_s);
    // A bad line shows a fixed placeholder in red rather than garbled text.
    QCOMPARE(model.index(1, 0).data().toString(), CsvPreviewModel::badLineText());
    QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model.index(2, 0).data().toString(), u"C3款"_s);
    QCOMPARE(preview.warning(), badLines(1, 4));

    // Read again in another encoding, the table follows.
    preview.setEncoding(Csv::Encoding::Gbk);
    QVERIFY(!model.lines().at(1).bad);
    QVERIFY(model.index(0, 0).data().toString() != u"红"_s);
    QCOMPARE(preview.text().encoding, u"GBK"_s);

    // Only blank and whitespace lines: the table is empty and the summary says there is nothing to
    // import.
    const CsvImportPreview empty(u"e.csv"_s, QByteArray("\r\n \r\n"), {}, QString());
    QCOMPARE(empty.model().rowCount(), 0);
    QCOMPARE(empty.summary(), u"文件中没有可导入的内容."_s);
}

// stored lists each inserted row as code and price joined with '|', in insertion order.
void TestCsvImport::testImportInChosenEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("Shift-JIS") << ShiftJis << u"Shift-JIS"_s << QStringList{u"日本語テキスト|5"_s, u"ｱｲｳ|3"_s};
    QTest::newRow("Windows-1252") << Cp1252 << u"Windows-1252"_s << QStringList{u"Café|7"_s, u"naïve|8"_s};
    QTest::newRow("UTF-16") << utf16(u"𠀀,4\r\nT恤,5\r\n"_s, false) << u"UTF-16"_s
                            << QStringList{u"𠀀|4"_s, u"T恤|5"_s};
}

// Runs the whole import through ImportClick: a file dialog answered with the path, then the
// preview answered with an encoding name, then the database rows checked.
void TestCsvImport::testImportInChosenEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, encoding);
    QFETCH(QStringList, stored);
    if (!encodingNamed(encoding))
        QSKIP("no converter for this encoding here");
    TestContext test;
    QVERIFY(test.isOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"价格.csv"_s);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    CustomListImport importer(test.ctx(), CustomList::Kind::Price);
    QSignalSpy finished(&importer, &CustomListImport::finished);
    // The queued answers are consumed in order: the file dialog takes the path, then the preview
    // takes the encoding.
    test.prompt().queue(path);
    test.prompt().queue(encoding);
    importer.ImportClick(false);
    // The import runs asynchronously, so the test waits up to 20 s for finished.
    QVERIFY(finished.wait(20000));
    QCOMPARE(test.prompt().entries().at(1).kind, u"preview"_s);
    QCOMPARE(test.prompt().entries().at(1).text, u"请确认是否要从文件导入商品价格数据?"_s);
    QCOMPARE(test.prompt().last().text, u"导入商品价格数据,请确认. 共 2 项"_s);
    QStringList rows;
    // ORDER BY rowid returns the rows in insertion order, which is file order.
    QSqlQuery q = SqlUtil::exec(test.db(), u"SELECT outer_id, Price FROM TB_Source_Price ORDER BY rowid"_s);
    while (q.next())
        rows << q.value(0).toString() + u'|' + q.value(1).toString();
    QCOMPARE(rows, stored);
}

// Declining the preview must leave the table untouched, even though the import would replace its
// contents.
void TestCsvImport::testCancelledPreviewImportsNothing()
{
    TestContext test;
    QVERIFY(test.isOpen());
    SqlUtil::exec(test.db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('OLD', 1)"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.csv"_s);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(Cp1252);
    out.close();

    CustomListImport importer(test.ctx(), CustomList::Kind::Price);
    QSignalSpy finished(&importer, &CustomListImport::finished);
    test.prompt().queue(path);
    // false answers the preview with a refusal, after the file dialog took the path.
    test.prompt().queue(false);
    importer.ImportClick(false);
    // Two entries: the file dialog and the preview, with no result message.
    QCOMPARE(test.prompt().entries().size(), 2);
    // What the preview showed as it opened: the detected encoding and its warning.
    QCOMPARE(test.prompt().previews().size(), 1);
    QCOMPARE(test.prompt().previews().first().encoding, u"GBK"_s);
    QCOMPARE(test.prompt().previews().first().warning, badLines(1, 1));
    QVERIFY(finished.isEmpty());
    QVERIFY(!importer.isRunning());
    // Replace mode deletes nothing that was not imported.
    QCOMPARE(SqlUtil::scalar(test.db(), u"SELECT COUNT(*) FROM TB_Source_Price"_s).toInt(), 1);
}

// Under a sync plan run the preview cannot be shown. previewImport returns false and emits told
// once, whose second argument begins with the preview's question.
void TestCsvImport::testPlanRunRefusesThePreview()
{
    SyncPlanState plan;
    QSignalSpy told(&plan, &SyncPlanState::told);
    CsvImportPreview preview(u"p.csv"_s, QByteArray("A,1"), {}, u"请确认是否要从文件导入商品价格数据?"_s);
    QVERIFY(!plan.runPrompt().previewImport(preview));
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().at(1).toString().startsWith(u"请确认是否要从文件导入商品价格数据?"_s));
}

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
