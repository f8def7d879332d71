// The seller's guide stays in step with the program: every text it quotes in 「」 is a text the program shows,
// every picture it names is there, and every link to one of its headings leads there in the guide window.
#include "app/TfrmGuide.h"
#include "common/HeadingAnchors.h"
#include "support/NamedChild.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString SourceDir = QStringLiteral(VORNIK_SOURCE_DIR);
const QString GuideFile = SourceDir + u"/docs/用户指南.md"_s;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString unescaped(QString text)
{
    text.replace(u"\\\""_s, u"\""_s).replace(u"\\r"_s, u"\r"_s).replace(u"\\n"_s, u"\n"_s);
    text.replace(u"\\t"_s, u"\t"_s).replace(u"\\'"_s, u"'"_s).replace(u"\\\\"_s, u"\\"_s);
    // The menus' mnemonics: "同步日志(&L)..." shows as "同步日志(L)...".
    return text.replace(u"(&"_s, u"("_s);
}

// The program's texts as pieces: every string literal of src/ (literals written next to each other are one),
// cut where an argument ("%1") goes in. A shown text is such a piece, or pieces joined by values the code adds
// between them.
class ProgramTexts
{
public:
    ProgramTexts()
    {
        static const QRegularExpression literal(u"(?:u|QStringLiteral\\()\"((?:[^\"\\\\]|\\\\.)*)\""_s);
        static const QRegularExpression gap(u"^\\s*(?:_s)?\\s*\\)?\\s*$"_s);
        static const QRegularExpression argument(u"%\\d"_s);
        QDirIterator files(SourceDir + u"/src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString code = readText(files.next());
            QString text;
            qsizetype end = -1;
            auto match = literal.globalMatch(code);
            while (match.hasNext()) {
                const QRegularExpressionMatch m = match.next();
                // u"a" u"b" (or u"a"_s u"b"_s) is one literal.
                if (end >= 0 && !gap.match(code.mid(end, m.capturedStart() - end)).hasMatch()) {
                    addLiteral(text, argument);
                    text.clear();
                }
                text += unescaped(m.captured(1));
                end = m.capturedEnd();
            }
            addLiteral(text, argument);
        }
    }

    // Whether a fixed part of a quoted text can be shown: inside one piece, or the end of one piece followed by
    // whole pieces and the start of another.
    bool shows(const QString& part) const
    {
        for (const QString& piece : m_pieces) {
            if (piece.contains(part))
                return true;
        }
        for (qsizetype i = 1; i < part.size(); ++i) {
            if (m_ends.contains(part.left(i)) && startsAPiece(part.mid(i)))
                return true;
        }
        return false;
    }

private:
    void addLiteral(const QString& text, const QRegularExpression& argument)
    {
        for (const QString& piece : text.split(argument)) {
            if (piece.isEmpty())
                continue;
            m_pieces << piece;
            for (qsizetype i = 1; i <= piece.size(); ++i) {
                m_starts.insert(piece.left(i));
                m_ends.insert(piece.right(i));
            }
        }
    }

    bool startsAPiece(const QString& rest) const
    {
        if (m_starts.contains(rest))
            return true;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (m_pieces.contains(rest.left(i)) && startsAPiece(rest.mid(i)))
                return true;
        }
        return false;
    }

    QSet<QString> m_pieces;
    QSet<QString> m_starts;
    QSet<QString> m_ends;
};
} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void testQuotedTextsAreProgramTexts();
    void testPicturesExist();
    void testAnchors_data();
    void testAnchors();
    void testLinksLeadToTheirHeadings();
};

void TestGuide::testQuotedTextsAreProgramTexts()
{
    const QString guide = readText(GuideFile);
    QVERIFY(!guide.isEmpty());
    const ProgramTexts program;
    // "……" stands for any text, a lone N, M, K or P for a number.
    static const QRegularExpression quoted(u"「([^」]*)」"_s);
    static const QRegularExpression placeholder(u"……|(?<![A-Za-z0-9])[NMKP](?![A-Za-z0-9])"_s);
    QStringList unknown;
    auto quotes = quoted.globalMatch(guide);
    int count = 0;
    while (quotes.hasNext()) {
        const QString quote = quotes.next().captured(1);
        ++count;
        for (const QString& part : quote.split(placeholder)) {
            if (!part.trimmed().isEmpty() && !program.shows(part)) {
                unknown << quote;
                break;
            }
        }
    }
    QVERIFY(count > 0);
    unknown.removeDuplicates();
    QVERIFY2(unknown.isEmpty(), qPrintable(u"quoted, but no text of the program:\n"_s + unknown.join(u'\n')));
}

void TestGuide::testPicturesExist()
{
    static const QRegularExpression picture(u"!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"_s);
    QStringList missing;
    auto pictures = picture.globalMatch(readText(GuideFile));
    while (pictures.hasNext()) {
        const QString path = pictures.next().captured(1);
        if (!QFileInfo::exists(SourceDir + u"/docs/"_s + path))
            missing << path;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

void TestGuide::testAnchors_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("anchors");
    QTest::newRow("Latin letters lower case, blanks to -")
        << QStringList{u"App Key 设置"_s} << QStringList{u"app-key-设置"_s};
    QTest::newRow("punctuation left out") << QStringList{u"第 1 步:告诉程序要跟哪些宝贝(配置源下载源)"_s}
                                          << QStringList{u"第-1-步告诉程序要跟哪些宝贝配置源下载源"_s};
    QTest::newRow("a name given twice is numbered") << QStringList{u"导入"_s, u"导出"_s, u"导入"_s, u"导入"_s}
                                                    << QStringList{u"导入"_s, u"导出"_s, u"导入-1"_s, u"导入-2"_s};
}

void TestGuide::testAnchors()
{
    QFETCH(QStringList, headings);
    QFETCH(QStringList, anchors);
    QCOMPARE(HeadingAnchors::anchorsOf(headings), anchors);
}

void TestGuide::testLinksLeadToTheirHeadings()
{
    TfrmGuide window;
    window.showFile(GuideFile);
    auto* browser = namedChild<QTextBrowser>(&window, u"_GuideText"_s);
    QTRY_VERIFY(browser->document()->blockCount() > 100);
    // Every link to a heading, where the guide shows it.
    QMap<QString, int> links;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QString href = fragment.fragment().charFormat().anchorHref();
            if (href.startsWith(u'#') && !links.contains(href))
                links.insert(href, fragment.fragment().position());
        }
    }
    QVERIFY(links.size() > 5);
    for (auto link = links.cbegin(); link != links.cend(); ++link) {
        const QString target = link.key().mid(1);
        // Clicked as a seller clicks it.
        QTextCursor cursor(browser->document());
        cursor.setPosition(link.value() + 1);
        browser->setTextCursor(cursor);
        browser->ensureCursorVisible();
        const QPoint at = browser->cursorRect(cursor).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
        const QTextBlock top = browser->cursorForPosition(QPoint(4, 4)).block();
        // The heading is at the top of the window, or the document ends before it can be.
        const bool atTop = top.blockFormat().headingLevel() > 0 && HeadingAnchors::anchorOf(top.text()) == target;
        const bool atEnd = browser->verticalScrollBar()->value() == browser->verticalScrollBar()->maximum();
        QVERIFY2(atTop || atEnd, qPrintable(target + u" → "_s + top.text().left(40)));
        QVERIFY(browser->document()->blockCount() > 100); // still the guide, not its text shown as written
    }
}

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
