// The GBK seam over each back-end this machine has: ICU (Linux), the system's code pages (Windows), and the
// code-page back-end over glibc's tables (Linux), which is compared with ICU code by code.
#include "common/CodePages.h"
#include "common/Gbk.h"
#include "common/GbkCodePageConverter.h"
#include "common/GbkIcuConverter.h"
#include "support/IconvCodePages.h"

#include <QtTest>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a strict reading gives: the text, or this for nothing (U+FFFF is no character a reading gives).
const QString Nothing = u"\uFFFF(nothing)"_s;

QString shown(const std::optional<QString>& text)
{
    return text ? *text : Nothing;
}

QString codePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points << u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    return points.join(u' ');
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Every byte sequence GBK has: the single bytes 0x00-0x80 and 0xFF, then each lead byte 0x81-0xFE with each
// trail byte 0x40-0x7E and 0x80-0xFE, in byte order.
QList<QByteArray> everyGbkCode()
{
    QList<QByteArray> codes;
    for (int b = 0; b <= 0x80; ++b)
        codes << QByteArray(1, static_cast<char>(b));
    codes << QByteArray(1, '\xFF');
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail != 0x7F)
                codes << QByteArray(1, static_cast<char>(lead)) + static_cast<char>(trail);
        }
    }
    return codes;
}

// Where glibc's code page 936 and ICU's differ. ICU's "GBK" is Windows' own table (Microsoft's bestfit936.txt):
// every lead byte takes all 190 trail bytes, and each code GBK assigns no character reads as a private-use
// character, so that any GBK bytes survive a round trip. glibc has no character there, so the stand-in refuses
// the bytes (Windows never would) and the seam reads U+FFFD. The euro sign 0x80 is not among them: glibc
// reads it as Windows does.
struct PrivateUseArea
{
    int firstLead, lastLead, firstTrail, lastTrail;
    char32_t first; // the character of the area's first code; the others follow in byte order
};
// GBK's three areas for user-defined characters, numbered as Windows numbers them.
const PrivateUseArea UserDefinedAreas[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
};
// The 255 other codes without a character (GB2312's gaps such as A2AB-A2B0, the vertical forms A6D9-A6DF,
// FE50-FEA0) read as the next private-use characters, in byte order; the byte 0xFF reads as U+F8F5.
constexpr char32_t FirstGapCharacter = 0xE766;
constexpr char32_t LastGapCharacter = 0xE864;
constexpr char32_t ByteFF = 0xF8F5;

std::optional<char32_t> userDefinedCharacter(int lead, int trail)
{
    const auto delsFrom = [](int from, int to) { return from <= 0x7F && 0x7F <= to ? 1 : 0; };
    for (const PrivateUseArea& area : UserDefinedAreas) {
        if (lead < area.firstLead || lead > area.lastLead || trail < area.firstTrail || trail > area.lastTrail)
            continue;
        const int perLead = area.lastTrail - area.firstTrail + 1 - delsFrom(area.firstTrail, area.lastTrail);
        const int column = trail - area.firstTrail - delsFrom(area.firstTrail, trail);
        return area.first + (lead - area.firstLead) * perLead + column;
    }
    return std::nullopt;
}

// GB18030's two-byte codes where glibc's table (2.36) and ICU's (GB18030-2005) differ: 24 characters that
// GB18030-2005 keeps in the private use area and Unicode has encoded since. glibc reads them as those
// characters: 18 as GB18030-2022 does (the vertical forms A6D9-A6F3, the ideographs FE59-FEA0), and 6 whose
// characters lie beyond U+FFFF (FE51-FE91), which every edition leaves in the private use area since those
// characters have four-byte forms of their own. glibc also refuses the four-byte forms of the 18.
struct Gb18030Difference
{
    const char* bytes;
    char32_t icu;
    char32_t glibc;
};
const Gb18030Difference Gb18030Differences[] = {
    {"\xA6\xD9", 0xE78D, 0xFE10},  {"\xA6\xDA", 0xE78E, 0xFE12},  {"\xA6\xDB", 0xE78F, 0xFE11},
    {"\xA6\xDC", 0xE790, 0xFE13},  {"\xA6\xDD", 0xE791, 0xFE14},  {"\xA6\xDE", 0xE792, 0xFE15},
    {"\xA6\xDF", 0xE793, 0xFE16},  {"\xA6\xEC", 0xE794, 0xFE17},  {"\xA6\xED", 0xE795, 0xFE18},
    {"\xA6\xF3", 0xE796, 0xFE19},  {"\xFE\x59", 0xE81E, 0x9FB4},  {"\xFE\x61", 0xE826, 0x9FB5},
    {"\xFE\x66", 0xE82B, 0x9FB6},  {"\xFE\x67", 0xE82C, 0x9FB7},  {"\xFE\x6D", 0xE832, 0x9FB8},
    {"\xFE\x7E", 0xE843, 0x9FB9},  {"\xFE\x90", 0xE854, 0x9FBA},  {"\xFE\xA0", 0xE864, 0x9FBB},
    {"\xFE\x51", 0xE816, 0x20087}, {"\xFE\x52", 0xE817, 0x20089}, {"\xFE\x53", 0xE818, 0x200CC},
    {"\xFE\x6C", 0xE831, 0x215D7}, {"\xFE\x76", 0xE83B, 0x2298F}, {"\xFE\x91", 0xE855, 0x241FE},
};

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

class TestGbk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void testStartUpCheck();
    void testGbkTexts_data();
    void testGbkTexts();
    void testTextsBeyondGbk_data();
    void testTextsBeyondGbk();
    void testStrictReading_data();
    void testStrictReading();
    void testMalformedGbk_data();
    void testMalformedGbk();
    void testLongTextsAreCutBetweenCharacters_data();
    void testLongTextsAreCutBetweenCharacters();
    void testEveryGbkCodeReadsAsIcu();
    void testEveryGb18030TwoByteCodeReadsAsIcu();

private:
    // One row per converter this machine has, its index first.
    template<typename... Values>
    void addRows(const char* name, const Values&... values);
    const Gbk::Converter& fetchConverter();
    bool canCompareWithIcu() const { return m_icu.works() && IconvCodePages::available(); }

    const Gbk::IcuConverter m_icu;
    const IconvCodePages m_glibcPages;
    const Gbk::CodePageConverter m_glibc{m_glibcPages};
    std::unique_ptr<const Gbk::CodePageConverter> m_system;
    std::vector<std::pair<const char*, const Gbk::Converter*>> m_converters;
};

void TestGbk::initTestCase()
{
    if (m_icu.works())
        m_converters.emplace_back("ICU", &m_icu);
    if (IconvCodePages::available())
        m_converters.emplace_back("code pages from glibc", &m_glibc);
    if (const CodePages* system = CodePages::system()) {
        m_system = std::make_unique<const Gbk::CodePageConverter>(*system);
        m_converters.emplace_back("the system's code pages", m_system.get());
    }
    QVERIFY(!m_converters.empty());
}

template<typename... Values>
void TestGbk::addRows(const char* name, const Values&... values)
{
    for (int i = 0; i < int(m_converters.size()); ++i)
        ((QTest::addRow("%s, %s", m_converters[i].first, name) << i) << ... << values);
}

const Gbk::Converter& TestGbk::fetchConverter()
{
    QFETCH(int, converter);
    return *m_converters.at(converter).second;
}

void TestGbk::testStartUpCheck()
{
    // The program runs wherever one back-end works: on Windows the system's code pages, which both need.
    QVERIFY(Gbk::isAvailable());
    if (m_system)
        QVERIFY(m_system->works());
    if (!IconvCodePages::available())
        QSKIP("glibc's tables are needed for the code pages of a system without GB18030");
    QVERIFY(m_glibc.works());
    const IconvCodePages withoutGb18030(std::numeric_limits<int>::max(), false);
    QVERIFY(!Gbk::CodePageConverter(withoutGb18030).works());
}

void TestGbk::testGbkTexts_data()
{
    QTest::addColumn<int>("converter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QByteArray>("gb18030");
    addRows("nothing", QString(), QByteArray(), QByteArray());
    addRows("ASCII", u"Item-01, ok"_s, QByteArray("Item-01, ok"), QByteArray("Item-01, ok"));
    addRows("a question mark of its own", u"?"_s, QByteArray("?"), QByteArray("?"));
    addRows("Chinese", u"淘宝店铺"_s, QByteArray("\xCC\xD4\xB1\xA6\xB5\xEA\xC6\xCC"),
            QByteArray("\xCC\xD4\xB1\xA6\xB5\xEA\xC6\xCC"));
    addRows("GBK beyond GB2312", u"丂"_s, QByteArray("\x81\x40"), QByteArray("\x81\x40"));
    // GB2312's own table reads A1A4 and A1AA as U+30FB and U+2015; Windows' reads them as these.
    addRows("middle dot and dashes", u"·—―"_s, QByteArray("\xA1\xA4\xA1\xAA\xA8\x44"),
            QByteArray("\xA1\xA4\xA1\xAA\xA8\x44"));
    addRows("the euro sign of Windows' code page", u"€,1"_s, QByteArray("\x80,1"), QByteArray("\xA2\xE3,1"));
}

void TestGbk::testGbkTexts()
{
    const Gbk::Converter& converter = fetchConverter();
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QFETCH(QByteArray, gb18030);
    QCOMPARE(converter.encode(text), gbk);
    QVERIFY(converter.canEncode(text));
    QCOMPARE(converter.decode(gbk), text);
    QCOMPARE(shown(converter.decodeGbk(gbk)), text);
    QCOMPARE(converter.encodeGb18030(text), gb18030);
    QCOMPARE(shown(converter.decodeGb18030(gb18030)), text);
    QCOMPARE(shown(converter.decodeStrict(gb18030)), text);
}

void TestGbk::testTextsBeyondGbk_data()
{
    QTest::addColumn<int>("converter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QByteArray>("gb18030");
    QTest::addColumn<QString>("readBack"); // from the GB18030 bytes
    const QString emoji = u"a\U0001F600z"_s;
    addRows("a character beyond U+FFFF", emoji, QByteArray("a?z"), QByteArray("a\x94\x39\xFC\x36z"), emoji);
    addRows("the first four-byte form", u"\u0080"_s, QByteArray("?"), QByteArray("\x81\x30\x81\x30"), u"\u0080"_s);
    addRows("the first form beyond U+FFFF", u"\U00010000"_s, QByteArray("?"), QByteArray("\x90\x30\x81\x30"),
            u"\U00010000"_s);
    addRows("the last form", u"\U0010FFFF"_s, QByteArray("?"), QByteArray("\xE3\x32\x9A\x35"), u"\U0010FFFF"_s);
    // Windows' best fit would write 2 and ā and report nothing.
    addRows("letters with look-alikes in GBK", u"²Ā"_s, QByteArray("??"),
            QByteArray("\x81\x30\x85\x35\x81\x30\x8B\x38"), u"²Ā"_s);
    addRows("a lone low surrogate", u"\xDC00z"_s, QByteArray("?z"), QByteArray("\x1Az"), u"\x1Az"_s);
    addRows("a high surrogate before a letter", u"\xD800z"_s, QByteArray("?z"), QByteArray("\x1Az"), u"\x1Az"_s);
    addRows("a high surrogate at the end", u"a\xD800"_s, QByteArray("a"), QByteArray("a"), u"a"_s);
    addRows("a byte order mark", u"a\uFEFFz"_s, QByteArray("az"), QByteArray("a\x84\x31\x95\x33z"), u"a\uFEFFz"_s);
}

// Every back-end writes ICU's forms where GBK has none: one "?" per character, nothing for what ICU leaves out.
void TestGbk::testTextsBeyondGbk()
{
    const Gbk::Converter& converter = fetchConverter();
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QFETCH(QByteArray, gb18030);
    QFETCH(QString, readBack);
    QCOMPARE(converter.encode(text), gbk);
    QVERIFY(!converter.canEncode(text));
    QCOMPARE(converter.encodeGb18030(text), gb18030);
    QCOMPARE(shown(converter.decodeGb18030(gb18030)), readBack);
}

void TestGbk::testStrictReading_data()
{
    QTest::addColumn<int>("converter");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("strict"); // GB18030, else GBK
    QTest::addColumn<QString>("gbk");
    QTest::addColumn<QString>("gb18030");
    const QByteArray chinese("\xCC\xD4\xB1\xA6");
    addRows("GBK text", chinese, u"淘宝"_s, u"淘宝"_s, u"淘宝"_s);
    addRows("nothing", QByteArray(), QString(), QString(), QString());
    addRows("the euro sign only GBK reads", chinese + '\x80', u"淘宝€"_s, u"淘宝€"_s, Nothing);
    addRows("a four-byte form", QByteArray("a\x94\x39\xFC\x36"), u"a\U0001F600"_s, Nothing, u"a\U0001F600"_s);
    addRows("a cut lead byte", chinese + '\xB1', Nothing, Nothing, Nothing);
    addRows("a lead byte before a space", QByteArray("\xB1 a"), Nothing, Nothing, Nothing);
    addRows("a lead byte before DEL", QByteArray("\x81\x7F"), Nothing, Nothing, Nothing);
    // ICU and Windows read it as U+F8F5 without an error.
    addRows("the byte 0xFF", QByteArray("a\xFF"), Nothing, Nothing, Nothing);
    addRows("a cut four-byte form", QByteArray("\x94\x39\xFC"), Nothing, Nothing, Nothing);
    addRows("four bytes beyond U+10FFFF", QByteArray("\xE3\x32\x9A\x36"), Nothing, Nothing, Nothing);
}

void TestGbk::testStrictReading()
{
    const Gbk::Converter& converter = fetchConverter();
    QFETCH(QByteArray, bytes);
    QFETCH(QString, strict);
    QFETCH(QString, gbk);
    QFETCH(QString, gb18030);
    QCOMPARE(shown(converter.decodeStrict(bytes)), strict);
    QCOMPARE(shown(converter.decodeGbk(bytes)), gbk);
    QCOMPARE(shown(converter.decodeGb18030(bytes)), gb18030);
}

void TestGbk::testMalformedGbk_data()
{
    QTest::addColumn<int>("converter");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    addRows("a lead byte before a space", QByteArray("a\x81 b"), u"a\uFFFD b"_s);
    addRows("a lead byte before DEL", QByteArray("\x81\x7F"), u"\uFFFD\x7F"_s);
    addRows("a lead byte before a digit and a character", QByteArray("\x81\x30\xB1\xA6"), u"\uFFFD0宝"_s);
    addRows("a lead byte at the end", QByteArray("\xB1\xA6\x81"), u"宝"_s);
    addRows("a four-byte form", QByteArray("\x94\x39\xFC\x36"), u"\uFFFD9\uFFFD6"_s);
}

// Bytes that are not GBK read as ICU reads them, whichever back-end reads them.
void TestGbk::testMalformedGbk()
{
    const Gbk::Converter& converter = fetchConverter();
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(converter.decode(bytes), text);
    QCOMPARE(shown(converter.decodeGbk(bytes)), Nothing);
}

void TestGbk::testLongTextsAreCutBetweenCharacters_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::newRow("one four-byte form a call") << 4;
    QTest::newRow("calls that would end inside characters") << 5;
}

// Win32 counts in int: a longer text takes several calls, each ending between two characters.
void TestGbk::testLongTextsAreCutBetweenCharacters()
{
    if (!IconvCodePages::available())
        QSKIP("glibc's tables are needed for calls of a chosen length");
    QFETCH(int, maxLength);
    const IconvCodePages shortPages(maxLength);
    const Gbk::CodePageConverter cut(shortPages);
    const QString inGbk = u"淘宝€ab中文x"_s.repeated(3);
    const QString text = u"淘\U0001F600€a\U0001F600\U0001F600中x"_s.repeated(3);

    QCOMPARE(cut.encode(text), m_glibc.encode(text));
    QCOMPARE(cut.encodeGb18030(text), m_glibc.encodeGb18030(text));
    QVERIFY(cut.canEncode(inGbk));
    QVERIFY(!cut.canEncode(text));

    const QByteArray gbk = m_glibc.encode(inGbk);
    const QByteArray gb18030 = m_glibc.encodeGb18030(text);
    QCOMPARE(cut.decode(gbk), inGbk);
    QCOMPARE(shown(cut.decodeGbk(gbk)), inGbk);
    QCOMPARE(shown(cut.decodeGb18030(gb18030)), text);
    QCOMPARE(shown(cut.decodeStrict(gb18030)), text);

    // A bad sequence in a later call fails the whole text, or reads as U+FFFD there alone.
    const QByteArray bad = gbk + "\x81 " + gbk;
    QCOMPARE(cut.decode(bad), inGbk + u"\uFFFD "_s + inGbk);
    QCOMPARE(shown(cut.decodeGbk(bad)), Nothing);
    QCOMPARE(shown(cut.decodeGb18030(QByteArray(gb18030 + '\x94'))), Nothing);
}

// Every GBK code read through the code-page back-end (over glibc's tables) as ICU reads it, and each character
// written back as ICU writes it, but for the codes glibc has no character for (the table above).
void TestGbk::testEveryGbkCodeReadsAsIcu()
{
    if (!canCompareWithIcu())
        QSKIP("compares ICU with glibc's tables");
    const Gbk::Converter& icu = m_icu;
    const Gbk::Converter& pages = m_glibc;
    QStringList mismatches;
    const auto mismatch
        = [&](const QByteArray& code, const QString& what) { mismatches << hex(code) + u": "_s + what; };
    char32_t nextGapCharacter = FirstGapCharacter;
    for (const QByteArray& code : everyGbkCode()) {
        const QString expected = icu.decode(code);
        const QString read = pages.decode(code);
        std::optional<char32_t> windowsOnly;
        if (code == "\xFF")
            windowsOnly = ByteFF;
        else if (code.size() == 2)
            windowsOnly = userDefinedCharacter(static_cast<uchar>(code[0]), static_cast<uchar>(code[1]));
        if (!windowsOnly && expected.size() == 1 && expected[0].unicode() >= FirstGapCharacter
            && expected[0].unicode() <= LastGapCharacter)
            windowsOnly = nextGapCharacter++;

        if (windowsOnly) {
            if (expected != character(*windowsOnly))
                mismatch(code,
                         u"ICU reads "_s + codePoints(expected) + u", not "_s + codePoints(character(*windowsOnly)));
            if (read != u"\uFFFD"_s || pages.decodeGbk(code) || pages.encode(expected) != "?")
                mismatch(code, u"glibc has a character: "_s + codePoints(read));
            continue;
        }
        if (read != expected)
            mismatch(code, u"read as "_s + codePoints(read) + u", ICU "_s + codePoints(expected));
        else if (shown(pages.decodeGbk(code)) != shown(icu.decodeGbk(code)))
            mismatch(code, u"strictly read as "_s + shown(pages.decodeGbk(code)));
        else if (pages.encode(read) != icu.encode(expected))
            mismatch(code, u"written as "_s + hex(pages.encode(read)) + u", ICU "_s + hex(icu.encode(expected)));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 20).join(u'\n')));
    QCOMPARE(uint(nextGapCharacter), uint(LastGapCharacter) + 1);
}

void TestGbk::testEveryGb18030TwoByteCodeReadsAsIcu()
{
    if (!canCompareWithIcu())
        QSKIP("compares ICU with glibc's tables");
    const Gbk::Converter& icu = m_icu;
    const Gbk::Converter& pages = m_glibc;
    QStringList mismatches;
    int differences = 0;
    for (const QByteArray& code : everyGbkCode()) {
        const std::optional<QString> expected = icu.decodeGb18030(code);
        const std::optional<QString> read = pages.decodeGb18030(code);
        const auto difference = std::find_if(std::begin(Gb18030Differences), std::end(Gb18030Differences),
                                             [&](const Gb18030Difference& d) { return code == d.bytes; });
        if (difference != std::end(Gb18030Differences)) {
            ++differences;
            if (shown(expected) != character(difference->icu) || shown(read) != character(difference->glibc))
                mismatches << hex(code) + u": ICU "_s + codePoints(shown(expected)) + u", glibc "_s
                        + codePoints(shown(read));
            continue;
        }
        if (shown(read) != shown(expected))
            mismatches << hex(code) + u": read as "_s + codePoints(shown(read)) + u", ICU "_s
                    + codePoints(shown(expected));
        else if (read && pages.encodeGb18030(*read) != icu.encodeGb18030(*expected))
            mismatches << hex(code) + u": written as "_s + hex(pages.encodeGb18030(*read));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 20).join(u'\n')));
    QCOMPARE(differences, int(std::size(Gb18030Differences)));
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
