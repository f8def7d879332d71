#include "FakeMarket.h"
#include "TipsPage.h"
#include "app/Periphery.h"
#include "app/TfrmAbout.h"
#include "app/TfrmGuide.h"
#include "app/TfrmMain.h"
#include "app/TipsFetch.h"
#include "app/TipsFile.h"
#include "app/TipsTicker.h"
#include "common/Launcher.h"
#include "common/ProgramInfo.h"
#include "common/Timing.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTcpServer>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the platform's shell: records what would have been opened or started.
class RecordingLauncher : public Launcher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        started.append({program, arguments, workingDir});
        return startSucceeds;
    }
    QString findProgram(const QString& name) const override
    {
        return installed.contains(name) ? u"/opt/bin/"_s + name : QString();
    }

    QList<QUrl> opened;
    QList<Start> started;
    QStringList installed;
    bool startSucceeds = true;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestPeriphery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void testTipsFile_data();
    void testTipsFile();
    void testFetchReplacesTipsFile();
    void testFailedFetchKeepsTipsFile_data();
    void testFailedFetchKeepsTipsFile();
    void testTipsAtStart_data();
    void testTipsAtStart();
    void testFetchedTipsShowAtNextStart();
    void testUpgrade_data();
    void testUpgrade();
    void testLinks_data();
    void testLinks();
    void testGuideFile_data();
    void testGuideFile();
    void testGuideWindow();
    void testCalculator_data();
    void testCalculator();
    void testAboutBoxCloses_data();
    void testAboutBoxCloses();
    void testAboutBoxDrags();

private:
    // A main window on the test's context, its shell replaced by a recording one.
    TfrmMain* openWindow(TestContext& test);
    template<typename T>
    T* child(const QString& name)
    {
        return namedChild<T>(m_window.get(), name);
    }
    void trigger(const QString& actionName) { child<QAction>(actionName)->trigger(); }
    TfrmAbout* openAbout();

    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<TfrmMain> m_window;
    RecordingLauncher* m_launcher = nullptr;
};

void TestPeriphery::cleanup()
{
    m_window.reset();
    m_test.reset();
    m_launcher = nullptr;
}

TfrmMain* TestPeriphery::openWindow(TestContext& test)
{
    m_window = std::make_unique<TfrmMain>(test.ctx());
    auto launcher = std::make_unique<RecordingLauncher>();
    m_launcher = launcher.get();
    m_window->periphery()->setLauncher(std::move(launcher));
    m_window->show();
    return m_window.get();
}

void TestPeriphery::testTipsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("detail");

    QTest::newRow("one line") << "只有一行的提示\r\n"_ba << u"只有一行的提示"_s << QString();
    QTest::newRow("one line, no line break") << "只有一行的提示"_ba << u"只有一行的提示"_s << QString();
    QTest::newRow("empty file") << QByteArray() << QString() << QString();
    QTest::newRow("lines joined, <BR> breaks")
        << "提示\r\n第一条<BR>\r\n第二条\r\n接着第二条<BR>\r\n"_ba << u"提示"_s << u"第一条\r\n第二条接着第二条\r\n"_s;
    QTest::newRow("lone LF and lone CR end lines") << "提示\n甲<BR>\r乙"_ba << u"提示"_s << u"甲\r\n乙"_s;
    QTest::newRow("empty first line") << "\r\n<BR><BR>详情"_ba << QString() << u"\r\n\r\n详情"_s;
    QTest::newRow("only <BR> in capitals breaks") << "提示\r\na<br>b<BR>c"_ba << u"提示"_s << u"a<br>b\r\nc"_s;
}

void TestPeriphery::testTipsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"VNKTips.txt"_s);
    QVERIFY(writeFile(path, content));

    const TipsFile::Tips tips = TipsFile::read(path);
    QCOMPARE(tips.line, line);
    QCOMPARE(tips.detail, detail);
}

void TestPeriphery::testFetchReplacesTipsFile()
{
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"VNKTips.txt"_s);
    // Longer than the page: a write that only overwrote the start would leave its tail.
    QVERIFY(writeFile(path, QByteArray(4096, 'x')));

    const Timing timing(0.05);
    TipsFetch fetch(timing, market.baseUrl() + u"/VNKTIPS.asp"_s, path);
    QSignalSpy finished(&fetch, &TipsFetch::finished);
    fetch.start();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), true);
    // The page is GBK on the wire; the file holds its text, then a line break.
    QCOMPARE(QString::fromUtf8(fileBytes(path)), fakemarket::TipsPage::text() + u"\r\n"_s);
}

void TestPeriphery::testFailedFetchKeepsTipsFile_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("page");

    QTest::newRow("page not found") << true << u"/nosuchpage.asp"_s;
    QTest::newRow("server unreachable") << false << u"/VNKTIPS.asp"_s;
}

void TestPeriphery::testFailedFetchKeepsTipsFile()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, page);
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    QString base = market.baseUrl();
    if (!serverUp) {
        // A port that was just free and is closed again refuses the connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = u"http://127.0.0.1:"_s + QString::number(closed.serverPort());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"VNKTips.txt"_s);
    const QByteArray old = "旧的提示\r\n旧的日志<BR>\r\n"_ba;
    QVERIFY(writeFile(path, old));

    const Timing timing(0.05);
    TipsFetch fetch(timing, base + page, path);
    QSignalSpy finished(&fetch, &TipsFetch::finished);
    fetch.start();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(fileBytes(path), old);
}

void TestPeriphery::testTipsAtStart_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("log"); // shown by the glyph; empty: the glyph shows nothing

    QTest::newRow("one line") << true << "只有一行的提示\r\n"_ba << u"只有一行的提示"_s << QString();
    QTest::newRow("with update log") << true << "新版本提示\r\n修正了<BR>\r\n两处错误"_ba << u"新版本提示"_s
                                     << u"修正了\r\n两处错误"_s;
    QTest::newRow("no tips file") << false << QByteArray() << QString() << QString();
}

void TestPeriphery::testTipsAtStart()
{
    QFETCH(QString, line);
    QFETCH(QString, log);
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    if (fileExists)
        QVERIFY(writeFile(m_test->ctx().paths().tipsFile(), content));

    openWindow(*m_test);
    QSignalSpy fetched(m_window->periphery(), &Periphery::tipsFetchFinished);
    QVERIFY(fetched.wait());
    QCOMPARE(child<TipsTicker>(u"_StatusScroll"_s)->text(), line);

    auto* glyph = child<QToolButton>(u"_TipsGlyph"_s);
    QCOMPARE(glyph->toolTip(), u"点击显示更新日记详情"_s);
    glyph->click();
    if (log.isEmpty()) {
        QVERIFY(m_test->prompt().entries().isEmpty());
    } else {
        QCOMPARE(m_test->prompt().entries().size(), 1);
        const ScriptedPrompt::Entry box = m_test->prompt().last();
        QCOMPARE(box.icon, Prompt::Icon::Information);
        QCOMPARE(box.title, u"更新日志"_s);
        QCOMPARE(box.text, log);
    }
}

void TestPeriphery::testFetchedTipsShowAtNextStart()
{
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    m_test = std::make_unique<TestContext>(TestContext::simulatorEndpoints(market.baseUrl()));
    QVERIFY(m_test->isOpen());
    const QString path = m_test->ctx().paths().tipsFile();
    QVERIFY(writeFile(path, "上次取到的提示\r\n"_ba));

    openWindow(*m_test);
    QSignalSpy fetched(m_window->periphery(), &Periphery::tipsFetchFinished);
    QVERIFY(fetched.wait());
    QCOMPARE(fetched.first().first().toBool(), true);
    QCOMPARE(QString::fromUtf8(fileBytes(path)), fakemarket::TipsPage::text() + u"\r\n"_s);
    // The running program keeps what it read at its start.
    QCOMPARE(child<TipsTicker>(u"_StatusScroll"_s)->text(), u"上次取到的提示"_s);
    child<QToolButton>(u"_TipsGlyph"_s)->click();
    QVERIFY(m_test->prompt().entries().isEmpty());

    // The next start shows the page.
    m_window.reset();
    openWindow(*m_test);
    QSignalSpy fetchedAgain(m_window->periphery(), &Periphery::tipsFetchFinished);
    QVERIFY(fetchedAgain.wait());
    QCOMPARE(child<TipsTicker>(u"_StatusScroll"_s)->text(),
             u"沙盒提示: 所有店铺、宝贝和帐号都来自模拟器, 每个帐号的密码都是 sandbox123."_s);
    child<QToolButton>(u"_TipsGlyph"_s)->click();
    QCOMPARE(m_test->prompt().texts(),
             QStringList{u"2024-05-01 V1.0.0.0\r\n1. 状态栏滚动显示提示, 点击右侧的问号查看更新日志;\r\n"
                         u"2. 帮助菜单可打开联机帮助、官方网站和意见反馈, 在线升级由程序旁的升级程序完成.\r\n"_s});
}

void TestPeriphery::testUpgrade_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("updaterExists");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("message"); // after the question, before the updater's path; empty: none
    QTest::addColumn<bool>("started");

    QTest::newRow("declined") << false << true << true << QString() << false;
    QTest::newRow("updater missing") << true << false << true << u"没有找到在线升级程序:"_s << false;
    QTest::newRow("updater fails to start") << true << true << false << u"无法启动在线升级程序:"_s << true;
    QTest::newRow("updater takes over") << true << true << true << QString() << true;
}

void TestPeriphery::testUpgrade()
{
    QFETCH(QString, message);
    QFETCH(bool, started);
    QFETCH(bool, updaterExists);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, answer);
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    const QString updater = m_test->ctx().paths().updater();
    QCOMPARE(QFileInfo(updater).fileName(), QString::fromUtf16(BuildSettings::UpdaterName));
    if (updaterExists)
        QVERIFY(writeFile(updater, "updater"_ba));
    openWindow(*m_test);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_launcher->startSucceeds = startSucceeds;

    m_test->prompt().queue(answer);
    trigger(u"NUpgrade"_s);

    const QList<ScriptedPrompt::Entry> boxes = m_test->prompt().entries();
    QCOMPARE(boxes.size(), message.isEmpty() ? 1 : 2);
    QCOMPARE(boxes.first().kind, u"question"_s);
    QCOMPARE(boxes.first().title, u"在线升级"_s);
    QCOMPARE(boxes.first().text, u"是否要执行在线升级?"_s);
    if (!message.isEmpty()) {
        QCOMPARE(boxes.last().icon, Prompt::Icon::Warning);
        QCOMPARE(boxes.last().title, u"在线升级"_s);
        QCOMPARE(boxes.last().text, message + QDir::toNativeSeparators(updater));
    }
    QCOMPARE(m_launcher->started.size(), started ? 1 : 0);
    if (started) {
        QCOMPARE(m_launcher->started.first().program, updater);
        QCOMPARE(m_launcher->started.first().workingDir, m_test->ctx().paths().programDir);
    }
    // Only an updater that has started ends the program.
    const bool quits = answer && message.isEmpty();
    QCOMPARE(m_window->isVisible(), !quits);
}

void TestPeriphery::testLinks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrl>("opened");

    QTest::newRow("online help") << u"NHelp"_s << QUrl(u"http://site.vornik.test/helpVNK"_s);
    QTest::newRow("home page") << u"NHome"_s << QUrl(u"http://site.vornik.test/"_s);
    QTest::newRow("feedback") << u"NFeedback"_s << QUrl(u"mailto:feedback@vornik.test"_s);
}

void TestPeriphery::testLinks()
{
    QFETCH(QString, action);
    QFETCH(QUrl, opened);
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.siteUrl = u"http://site.vornik.test/"_s;
    endpoints.feedbackMail = u"feedback@vornik.test"_s;
    m_test = std::make_unique<TestContext>(endpoints);
    QVERIFY(m_test->isOpen());
    openWindow(*m_test);
    // The links keep no busy rule.
    m_test->ctx().targetBusy().show(u"正在下载"_s);

    trigger(action);
    QCOMPARE(m_launcher->opened, QList<QUrl>{opened});
    QVERIFY(m_launcher->started.isEmpty());
    QVERIFY(m_test->prompt().entries().isEmpty());
}

void TestPeriphery::testGuideFile_data()
{
    QTest::addColumn<QString>("programDir"); // in the temporary folder
    QTest::addColumn<QStringList>("guides"); // the guide files there
    QTest::addColumn<QString>("found"); // empty: none

    const QString installed = u"usr/share/doc/vornik/用户指南.md"_s;
    QTest::newRow("installed package") << u"usr/bin"_s << QStringList{installed} << installed;
    QTest::newRow("portable copy") << u"vornik"_s << QStringList{u"vornik/docs/用户指南.md"_s}
                                   << u"vornik/docs/用户指南.md"_s;
    QTest::newRow("source tree") << u"src/build"_s << QStringList{u"src/docs/用户指南.md"_s}
                                 << u"src/docs/用户指南.md"_s;
    QTest::newRow("installed before the tree")
        << u"usr/bin"_s << QStringList{installed, u"usr/docs/用户指南.md"_s} << installed;
    QTest::newRow("a folder of that name is no guide")
        << u"vornik"_s << QStringList{u"vornik/docs/用户指南.md/readme.md"_s} << QString();
    QTest::newRow("none") << u"usr/bin"_s << QStringList{} << QString();
}

void TestPeriphery::testGuideFile()
{
    QFETCH(QString, programDir);
    QFETCH(QStringList, guides);
    QFETCH(QString, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(programDir));
    for (const QString& guide : guides) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(guide).path()));
        QVERIFY(writeFile(root.filePath(guide), "# 用户指南\n"));
    }
    const AppPaths paths = AppPaths::forDataFolder(root.filePath(u"data"_s), root.filePath(programDir));
    QCOMPARE(paths.guideFile(), found.isEmpty() ? QString() : root.filePath(found));
    QCOMPARE(paths.installedGuideFile(),
             QDir::cleanPath(root.filePath(programDir) + u"/../share/doc/vornik/用户指南.md"_s));
}

void TestPeriphery::testGuideWindow()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    openWindow(*m_test);
    // The guide opens while work runs.
    m_test->ctx().targetBusy().show(u"正在下载"_s);

    trigger(u"NGuide"_s);
    QCOMPARE(m_test->prompt().entries().size(), 1);
    QCOMPARE(m_test->prompt().entries().first().text,
             u"没有找到用户指南:"_s + QDir::toNativeSeparators(m_test->ctx().paths().installedGuideFile()));
    QVERIFY(!m_window->findChild<TfrmGuide*>());

    const QString docs = m_test->ctx().paths().programDir + u"docs/"_s;
    QVERIFY(QDir().mkpath(docs + u"images"_s));
    QVERIFY(writeFile(docs + u"用户指南.md"_s, "# 用户指南\n\n## 第一次启动\n\n![主窗口](images/main.png)\n"));
    trigger(u"NGuide"_s);
    auto* guide = m_window->findChild<TfrmGuide*>();
    QVERIFY(guide);
    QVERIFY(guide->isVisible());
    auto* text = namedChild<QTextBrowser>(guide, u"_GuideText"_s);
    QCOMPARE(text->source(), QUrl::fromLocalFile(docs + u"用户指南.md"_s));
    QVERIFY(text->toPlainText().contains(u"第一次启动"_s));
    // The heading is Markdown read as such, not text shown as written.
    QVERIFY(!text->toPlainText().contains(u"## "_s));
    QCOMPARE(m_launcher->opened, QList<QUrl>{});

    // A second time, the same window comes forward.
    guide->close();
    trigger(u"NGuide"_s);
    QCOMPARE(m_window->findChildren<TfrmGuide*>().size(), 1);
    QVERIFY(guide->isVisible());
}

void TestPeriphery::testCalculator_data()
{
    const QList<Periphery::Program> calculators = Periphery::calculators();
    QVERIFY(!calculators.isEmpty());
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<int>("startedIndex"); // -1: none is found

    QStringList all;
    for (const Periphery::Program& calculator : calculators)
        all.append(calculator.name);
    const int last = static_cast<int>(calculators.size()) - 1;
    QTest::newRow("all installed: the first") << all << 0;
    QTest::newRow("only the last installed") << QStringList{all.last()} << last;
    QTest::newRow("none installed") << QStringList() << -1;
}

void TestPeriphery::testCalculator()
{
    QFETCH(int, startedIndex);
    QFETCH(QStringList, installed);
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    openWindow(*m_test);
    m_launcher->installed = installed;

    trigger(u"NCalc"_s);
    if (startedIndex < 0) {
        QVERIFY(m_launcher->started.isEmpty());
        QCOMPARE(m_test->prompt().texts(), QStringList{u"没有找到计算器程序."_s});
        QCOMPARE(m_test->prompt().last().title, u"提示"_s);
        return;
    }
    const Periphery::Program expected = Periphery::calculators().at(startedIndex);
    QCOMPARE(m_launcher->started.size(), 1);
    QCOMPARE(m_launcher->started.first().program, u"/opt/bin/"_s + expected.name);
    QCOMPARE(m_launcher->started.first().arguments, expected.arguments);
    QVERIFY(m_test->prompt().entries().isEmpty());
}

TfrmAbout* TestPeriphery::openAbout()
{
    m_test = std::make_unique<TestContext>();
    if (!m_test->isOpen())
        return nullptr;
    openWindow(*m_test);
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    trigger(u"NAbout"_s);
    auto* about = m_window->findChild<TfrmAbout*>(u"TfrmAbout"_s);
    if (!about || !QTest::qWaitForWindowExposed(about))
        return nullptr;
    return about;
}

void TestPeriphery::testAboutBoxCloses_data()
{
    QTest::addColumn<QString>("gesture");

    QTest::newRow("click on the picture") << u"_Picture"_s;
    QTest::newRow("click on the version") << u"_Version"_s;
    QTest::newRow("Ctrl+W") << u"Ctrl+W"_s;
}

void TestPeriphery::testAboutBoxCloses()
{
    QFETCH(QString, gesture);
    TfrmAbout* about = openAbout();
    QVERIFY(about);
    QCOMPARE(about->size(), QSize(469, 309));
    QVERIFY(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    const QPoint offCentre = about->frameGeometry().center() - m_window->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(namedChild<QLabel>(about, u"_Version"_s)->text(), u"版本："_s + ProgramInfo::VersionText());

    if (gesture == u"Ctrl+W"_s)
        QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    else
        QTest::mouseClick(namedChild<QLabel>(about, gesture), Qt::LeftButton);
    QTRY_VERIFY(!about->isVisible());
    QVERIFY(m_window->isVisible());

    // The box is kept and shows again.
    trigger(u"NAbout"_s);
    QCOMPARE(m_window->findChildren<TfrmAbout*>().size(), 1);
    QTRY_VERIFY(about->isVisible());
}

void TestPeriphery::testAboutBoxDrags()
{
    TfrmAbout* about = openAbout();
    QVERIFY(about);
    const QPoint start = about->pos();
    // The strip beside the version label is neither picture nor label.
    const QPoint grab(TfrmAbout::Width - 40, TfrmAbout::Height - 20);
    QVERIFY(!about->childAt(grab));

    QTest::mousePress(about, Qt::LeftButton, {}, grab);
    QTest::mouseMove(about, grab + QPoint(40, 25));
    QTRY_COMPARE(about->pos(), start + QPoint(40, 25));
    QTest::mouseRelease(about, Qt::LeftButton, {}, grab);
    QVERIFY(about->isVisible());

    // A press that begins on the version label and ends off it closes nothing.
    auto* version = namedChild<QLabel>(about, u"_Version"_s);
    QTest::mousePress(version, Qt::LeftButton);
    QTest::mouseRelease(about, Qt::LeftButton, {}, grab);
    QVERIFY(about->isVisible());
}

QTEST_MAIN(TestPeriphery)
#include "tst_periphery.moc"
