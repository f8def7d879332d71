// The start-up sequence: the GBK check, and the main window that must follow whatever a box of the
// store's opening does meanwhile.
#include "BuildSettings.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/StoreLock.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void testRefusesToRunWithoutGbk();
    void testMainWindowFollowsLongStartupBox();
    void testOneCopyPerDataFolder();
    void testLockOfADeadCopyIsTakenOver();
    void testMainWindowWaitsForTheKeychain();
    void testNoticeBeforeTheMainWindowDoesNotEndTheProgram();

private:
    MemoryKeychain m_keychain;
};

void TestStartup::testRefusesToRunWithoutGbk()
{
    TempStore temp;
    ScriptedPrompt prompt;
    const Timing timing(0.05);
    MockClock clock;
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return false; });
    QVERIFY(!startup.begin());
    QCOMPARE(prompt.texts(), QStringList{Startup::gbkMissingMessage()});
    QCOMPARE(prompt.last().title, u"错误"_s);
    QCOMPARE(prompt.last().icon, Prompt::Icon::Error);
    QVERIFY(!startup.mainWindow());
    // Nothing was opened or created.
    QVERIFY(!QFile::exists(temp.storeFile()));
}

void TestStartup::testMainWindowFollowsLongStartupBox()
{
    TempStore temp;
    ScriptedPrompt prompt;
    {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        // A migration step will fail: its error box opens while the store opens.
        SqlUtil::exec(store.db(), u"DROP TABLE TB_Source_Price"_s);
        SqlUtil::exec(store.db(), u"CREATE VIEW TB_Source_Price AS SELECT 1 AS Price"_s);
    }
    const Timing timing(0.05);
    MockClock clock;
    // The user leaves the box open for several splash seconds.
    prompt.setWhileOpen([&timing](const ScriptedPrompt::Entry&) { QTest::qWait(timing.scaled(3000)); });
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(startup.begin());
    QCOMPARE(prompt.entries().size(), 1);
    QVERIFY(prompt.last().text.startsWith(u"数据库升级失败:"_s));
    QTRY_VERIFY(startup.mainWindow() && startup.mainWindow()->isVisible());
}

void TestStartup::testOneCopyPerDataFolder()
{
    TempStore temp;
    const Timing timing(0.05);
    MockClock clock;
    ScriptedPrompt firstPrompt;
    auto first = std::make_unique<Startup>(firstPrompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain,
                                           [] { return true; });
    QVERIFY(first->begin());
    QTRY_VERIFY(first->mainWindow() && first->mainWindow()->isVisible());
    QSignalSpy shown(first->lock(), &StoreLock::showRequested);

    // A second start on the same data folder says so, asks the first copy to show itself and ends.
    ScriptedPrompt secondPrompt;
    {
        Startup second(secondPrompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain,
                       [] { return true; });
        QVERIFY(!second.begin());
        QVERIFY(!second.mainWindow());
    }
    QCOMPARE(secondPrompt.texts(), QStringList{u"程序已经在运行"_s});
    QCOMPARE(secondPrompt.last().icon, Prompt::Icon::Information);
    QVERIFY(shown.wait(5000));
    QVERIFY(firstPrompt.entries().isEmpty());

    // Once the first copy has ended, the next start runs.
    first.reset();
    ScriptedPrompt thirdPrompt;
    Startup third(thirdPrompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(third.begin());
    QVERIFY(thirdPrompt.entries().isEmpty());
}

void TestStartup::testLockOfADeadCopyIsTakenOver()
{
    TempStore temp;
    QDir().mkpath(QFileInfo(temp.storeFile()).absolutePath());
    QProcess copy;
    copy.start(QStringLiteral(STORE_OPEN_CHILD), {u"--hold-lock"_s, temp.storeFile()});
    QVERIFY(copy.waitForReadyRead(30000));
    QCOMPARE(copy.readAll().trimmed(), QByteArray("locked"));
    const Timing timing(0.05);
    MockClock clock;
    {
        // The copy in the other process runs: this start ends.
        ScriptedPrompt prompt;
        Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
        QVERIFY(!startup.begin());
        QCOMPARE(prompt.texts(), QStringList{u"程序已经在运行"_s});
    }
    // It dies without releasing its lock.
    copy.kill();
    QVERIFY(copy.waitForFinished(30000));
    ScriptedPrompt prompt;
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(startup.begin());
    QVERIFY(prompt.entries().isEmpty());
}

void TestStartup::testMainWindowWaitsForTheKeychain()
{
    TempStore temp;
    ScriptedPrompt prompt;
    const Timing timing(0.05);
    MockClock clock;
    // A keychain that waits for the user to unlock it: the secrets are read before the main window comes.
    m_keychain.hold();
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(startup.begin());
    QTest::qWait(timing.scaled(3000));
    QVERIFY(!startup.mainWindow());
    QVERIFY(startup.context()->app().AppSecret.isEmpty());

    m_keychain.release();
    QTRY_VERIFY(startup.mainWindow() && startup.mainWindow()->isVisible());
    QCOMPARE(startup.context()->app().AppSecret, QString::fromUtf16(BuildSettings::DefaultAppSecret));
    QVERIFY(prompt.entries().isEmpty());
}

void TestStartup::testNoticeBeforeTheMainWindowDoesNotEndTheProgram()
{
    TempStore temp;
    ScriptedPrompt prompt;
    const Timing timing(0.05);
    MockClock clock;
    // No keychain: its notice opens within the splash second, when only the splash shows, which does not keep
    // an application running; the box closing must not end the program.
    m_keychain.setAvailable(false);
    bool quitsOnClose = true;
    prompt.setWhileOpen(
        [&quitsOnClose](const ScriptedPrompt::Entry&) { quitsOnClose = QGuiApplication::quitOnLastWindowClosed(); });
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(startup.begin());
    QTRY_COMPARE(prompt.texts(), QStringList{u"系统钥匙串不可用,密码仍保存在本程序的数据文件中."_s});
    QVERIFY(!quitsOnClose);
    QTRY_VERIFY(startup.mainWindow() && startup.mainWindow()->isVisible());
    // From the main window on, closing it ends the program as before.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
