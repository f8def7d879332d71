// The start-up sequence: the GBK check, and the main window that must follow whatever a box of the
// store's opening does meanwhile.
#include "BuildSettings.h"
#include "accounts/AccountPassword.h"
#include "accounts/SecretsAtStart.h"
#include "accounts/StoredSecrets.h"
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
    void testLockOfAnotherComputer_data();
    void testLockOfAnotherComputer();
    void testMainWindowDoesNotWaitForTheKeychain();
    void testKeychainNoticeComesOverTheMainWindow_data();
    void testKeychainNoticeComesOverTheMainWindow();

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

void TestStartup::testLockOfAnotherComputer_data()
{
    QTest::addColumn<bool>("takeOver");
    QTest::newRow("the user says it no longer runs there") << true;
    QTest::newRow("the user keeps it") << false;
}

void TestStartup::testLockOfAnotherComputer()
{
    // A data folder on a network share, locked by a copy on another computer that may have died there.
    QFETCH(bool, takeOver);
    TempStore temp;
    const QString folder = QFileInfo(temp.storeFile()).absolutePath();
    QDir().mkpath(folder);
    const QString lockPath = folder + u"/TBData.lock"_s;
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // QLockFile's own format: process id, program, computer.
    lock.write("4242\nvornik\nshop-pc-2\n");
    lock.close();
    const QDateTime since(QDate(2026, 12, 1), QTime(8, 30, 5));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(since, QFileDevice::FileModificationTime));
    lock.close();

    const Timing timing(0.05);
    MockClock clock;
    ScriptedPrompt prompt;
    prompt.queue(takeOver);
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QCOMPARE(startup.begin(), takeOver);
    QCOMPARE(prompt.texts().value(0),
             u"数据文件夹正由另一台电脑\"shop-pc-2\"上的程序使用(自 2026/12/01 08:30:05 起).\r\n\r\n"
             u"两台电脑同时运行会重复上传库存.请先确认那台电脑上的程序已经退出(或那台电脑已关机).\r\n\r\n"
             u"那台电脑上的程序确实没有在运行,是否接管数据文件夹?"_s);
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    const QList<QByteArray> holder = lock.readAll().split('\n');
    QCOMPARE(QString::fromUtf8(holder.value(2)), takeOver ? QSysInfo::machineHostName() : u"shop-pc-2"_s);
}

void TestStartup::testMainWindowDoesNotWaitForTheKeychain()
{
    TempStore temp;
    ScriptedPrompt prompt;
    const Timing timing(0.05);
    MockClock clock;
    // A keychain that waits for the user to unlock it, and nobody does.
    m_keychain.hold();
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain, [] { return true; });
    QVERIFY(startup.begin());
    QTRY_VERIFY(startup.mainWindow() && startup.mainWindow()->isVisible());
    // Work that needs the app credentials waits for them, and says why.
    WorkCoordinator& coordinator = startup.context()->coordinator();
    const QObject job;
    const WorkCoordinator::Decision refused
        = coordinator.decide({WorkCoordinator::Kind::RemoteJob, WorkCoordinator::Lane::Target, u"上传"_s, &job});
    QCOMPARE(refused.verdict, WorkCoordinator::Verdict::Refused);
    QCOMPARE(refused.reason, WorkCoordinator::busyText(SecretsAtStart::workName()));

    // Not longer than the keychain's time limit: then the built-in credentials are in, and nothing was said
    // of a store that holds no secret.
    QTRY_COMPARE(startup.context()->app().AppSecret, QString::fromUtf16(BuildSettings::DefaultAppSecret));
    QTRY_VERIFY(startup.context()->coordinator().isIdle());
    QVERIFY(!startup.context()->keychainAvailable());
    QVERIFY(prompt.entries().isEmpty());
    m_keychain.release();
}

void TestStartup::testKeychainNoticeComesOverTheMainWindow_data()
{
    QTest::addColumn<bool>("holdsSecret");
    QTest::newRow("a fresh store: nothing to tell") << false;
    QTest::newRow("a store with a password: told once the main window shows") << true;
}

void TestStartup::testKeychainNoticeComesOverTheMainWindow()
{
    QFETCH(bool, holdsSecret);
    TempStore temp;
    ScriptedPrompt prompt;
    if (holdsSecret) {
        TADOMain store(prompt);
        QVERIFY(store.DataModuleCreate(temp.storeFile()));
        SqlUtil::exec(store.db(), u"INSERT INTO _Account (UserName, Password, remark) VALUES ('alice', ?, '')"_s,
                      {AccountPassword::storedForm(u"pw"_s, u"alice"_s).value});
    }
    const Timing timing(0.05);
    MockClock clock;
    m_keychain.setAvailable(false);
    std::unique_ptr<Startup> startup;
    bool mainWindowShown = false;
    prompt.setWhileOpen([&](const ScriptedPrompt::Entry&) {
        mainWindowShown = startup->mainWindow() && startup->mainWindow()->isVisible();
    });
    startup = std::make_unique<Startup>(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), m_keychain,
                                        [] { return true; });
    QVERIFY(startup->begin());
    QTRY_VERIFY(startup->mainWindow() && startup->mainWindow()->isVisible());
    QTRY_VERIFY(startup->context()->coordinator().isIdle());
    if (holdsSecret) {
        QCOMPARE(prompt.texts(),
                 QStringList{StoredSecrets::keptInStoreNotice(u"系统钥匙串不可用(no keychain service)"_s)});
        QVERIFY(mainWindowShown);
    } else {
        QVERIFY(prompt.entries().isEmpty());
    }
    m_keychain.setAvailable(true);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
