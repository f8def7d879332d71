// SystemKeychain against a real Secret Service: a session bus of the test's own in a temporary home, so that
// the user's own keychain is never touched, in the states a seller's desktop may be in: an unlocked login
// keyring; a Secret Service the bus starts on demand but no login keyring (a desktop that never made one);
// and no service at all. The service library keeps its first bus for the whole process, so each state runs in
// a process of its own (CTest runs one test function each).
#include "accounts/AccountEditor.h"
#include "accounts/AccountStore.h"
#include "accounts/SecretsAtStart.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/SystemKeychain.h"
#include "common/Timing.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

class TestSystemKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void testNoService();
    void testUnlockedKeyring();
    void testNoLoginKeyring();

private:
    enum class Keyring { Unlocked, StartedOnDemand };
    // Starts the bus and the keyring; the reason they could not be started, or empty.
    QString startSecretService(Keyring keyring);
    // Runs one keychain operation and waits for its answer.
    SecretStore::Result answerOf(const std::function<void(QObject*, SecretStore::Done)>& operation);
    // The program's start on a fresh data folder with this system's keychain, then an account added through
    // the account dialog's confirm: where its password went, and what the user was told.
    struct Added
    {
        bool saved = false;
        SecretPlace place = SecretPlace::Enciphered;
        QString password; // read back as the login reads it
        QStringList told;
    };
    Added addAccountAsTheProgramDoes();

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_bus;
    QProcess m_keyring;
};

void TestSystemKeychain::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("the Secret Service is a Linux desktop service");
#endif
    QVERIFY(m_home.isValid());
}

void TestSystemKeychain::cleanupTestCase()
{
    for (QProcess* process : {&m_keyring, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    // A keyring the bus started for itself ends with the bus.
    QProcess::execute(u"pkill"_s, {u"-f"_s, u"gnome-keyring-daemon.*"_s + m_home.path()});
}

SecretStore::Result TestSystemKeychain::answerOf(const std::function<void(QObject*, SecretStore::Done)>& operation)
{
    const auto answer = std::make_shared<std::optional<SecretStore::Result>>();
    operation(this, [answer](const SecretStore::Result& result) { *answer = result; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 30000))
        return {SecretStore::Status::Failed, u"no answer"_s, QString()};
    return answer->value();
}

QString TestSystemKeychain::startSecretService(Keyring keyring)
{
    const QString busProgram = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    const QString keyringProgram = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
    if (busProgram.isEmpty() || keyringProgram.isEmpty())
        return u"dbus-daemon or gnome-keyring-daemon is not installed (scripts/install-deps.sh installs them)"_s;

    // Everything the bus and the keyring write stays in the temporary home.
    m_env = QProcessEnvironment::systemEnvironment();
    const QString runtime = m_home.filePath(u"run"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(u"HOME"_s, m_home.path());
    m_env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    m_env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    m_env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    m_env.insert(u"XDG_RUNTIME_DIR"_s, runtime);

    // The bus of a desktop session, which starts the Secret Service when it is first asked for, as a
    // desktop's service file says; the home is named in its command line, so that it can be found and ended.
    const QString services = m_home.filePath(u"services"_s);
    QDir().mkpath(services);
    QFile service(services + u"/org.freedesktop.secrets.service"_s);
    QFile config(m_home.filePath(u"session.conf"_s));
    if (!service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return u"the bus's configuration could not be written"_s;
    service.write("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + keyringProgram.toLocal8Bit()
                  + " --start --foreground --components=secrets --control-directory="
                  + m_home.filePath(u"run/keyring"_s).toLocal8Bit() + "\n");
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir="
                 + runtime.toLocal8Bit() + "</listen><servicedir>" + services.toLocal8Bit()
                 + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    service.close();
    config.close();

    m_bus.setProcessEnvironment(m_env);
    m_bus.start(busProgram, {u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address=1"_s});
    if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000))
        return u"the session bus did not start: "_s + m_bus.errorString();
    const QString address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
    if (address.isEmpty())
        return u"the session bus told no address"_s;
    m_env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    if (keyring == Keyring::StartedOnDemand)
        return QString();

    // --unlock reads the login keyring's password from standard input, and makes the keyring when there is none.
    m_keyring.setProcessEnvironment(m_env);
    m_keyring.start(keyringProgram,
                    {u"--unlock"_s, u"--components=secrets"_s, u"--foreground"_s,
                     u"--control-directory="_s + m_home.filePath(u"run/keyring"_s)});
    if (!m_keyring.waitForStarted(10000))
        return u"gnome-keyring-daemon did not start: "_s + m_keyring.errorString();
    m_keyring.write("test-password");
    m_keyring.closeWriteChannel();

    // Nobody may ask for the service before this keyring owns it: the bus would start another one.
    QDBusConnection bus = QDBusConnection::connectToBus(address, u"keychain-test-watch"_s);
    const bool registered
        = bus.isConnected()
        && QTest::qWaitFor(
              [&bus] { return bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s).value(); }, 20000);
    QDBusConnection::disconnectFromBus(u"keychain-test-watch"_s);
    if (!registered)
        return u"gnome-keyring-daemon never offered the Secret Service: "_s
            + QString::fromLocal8Bit(m_keyring.readAllStandardError());
    return QString();
}

TestSystemKeychain::Added TestSystemKeychain::addAccountAsTheProgramDoes()
{
    TempStore temp;
    ScriptedPrompt prompt;
    // A tenth of the real time limit: a keychain that waits for a prompt nobody answers gives up in a second.
    const Timing timing(0.1);
    MockClock clock;
    SystemKeychain keychain(u"vornik-test"_s);
    TADOMain store(prompt);
    if (!store.DataModuleCreate(temp.storeFile()))
        return {};
    AppContext ctx(prompt, timing, clock, Endpoints::builtIn(), temp.paths(), store, keychain);
    SecretsAtStart start(ctx);
    start.start();
    if (!QTest::qWaitFor([&start] { return start.isFinished(); }, 30000))
        return {};

    Added added;
    bool answered = false;
    AccountEditor(ctx).confirm({}, {u"青竹小铺"_s, u"青竹的 密码"_s, QString()}, this,
                               [&](const AccountEditor::Outcome& outcome) {
                                   added.saved = outcome.saved;
                                   answered = true;
                               });
    if (!QTest::qWaitFor([&answered] { return answered; }, 30000))
        return {};
    const AccountRecord account = AccountStore(store.db()).accounts().value(0);
    added.place = account.place;
    const SecretStore::Result read = answerOf([&](QObject* context, SecretStore::Done done) {
        StoredSecrets::readPassword(ctx, account.userName, account.password, account.place, context, done);
    });
    added.password = read.ok() ? read.secret : u"<unreadable: "_s + read.reason + u'>';
    added.told = prompt.texts();
    // The entry goes again, so that the temporary keyring is left as it was found.
    if (account.place == SecretPlace::Keychain)
        answerOf([&](QObject* context, SecretStore::Done done) {
            keychain.remove(StoredSecrets::accountEntry(store.params(), account.userName, account.password), context,
                            done);
        });
    return added;
}

void TestSystemKeychain::testNoService()
{
    // A bus address where nothing listens: the keychain's answer is "unavailable", whatever error the service
    // library gives, and the program keeps the password in the store.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_home.filePath(u"no-bus"_s)));
    SystemKeychain keychain;
    const SecretStore::Result result
        = answerOf([&keychain](QObject* context, SecretStore::Done done) { keychain.probe(context, done); });
    QCOMPARE(result.status, SecretStore::Status::Unavailable);

    const Added added = addAccountAsTheProgramDoes();
    QVERIFY(added.saved);
    QCOMPARE(added.place, SecretPlace::Enciphered);
    QCOMPARE(added.password, u"青竹的 密码"_s);
    QCOMPARE(added.told.size(), 1);
    QVERIFY(added.told.first().startsWith(StoredSecrets::keptInStoreNotice(QString())));
}

void TestSystemKeychain::testUnlockedKeyring()
{
    const QString reason = startSecretService(Keyring::Unlocked);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));

    SystemKeychain keychain;
    const QString key = u"0123456789abcdef/account:青竹小铺"_s;
    const auto write = [&](const QString& secret) {
        return answerOf([&](QObject* context, SecretStore::Done done) { keychain.write(key, secret, context, done); });
    };
    const auto read = [&] {
        return answerOf([&](QObject* context, SecretStore::Done done) { keychain.read(key, context, done); });
    };

    SecretStore::Result result
        = answerOf([&keychain](QObject* context, SecretStore::Done done) { keychain.probe(context, done); });
    QVERIFY2(result.ok(), qPrintable(result.reason));
    result = read();
    QCOMPARE(result.status, SecretStore::Status::NotFound);

    result = write(u"青竹的 密码 "_s);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    result = read();
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(result.secret, u"青竹的 密码 "_s);

    // A second write replaces the first.
    QVERIFY(write(u"new pw"_s).ok());
    QCOMPARE(read().secret, u"new pw"_s);

    result = answerOf([&](QObject* context, SecretStore::Done done) { keychain.remove(key, context, done); });
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(read().status, SecretStore::Status::NotFound);

    // The program's account goes into the keychain, and nothing is said.
    const Added added = addAccountAsTheProgramDoes();
    QVERIFY(added.saved);
    QCOMPARE(added.place, SecretPlace::Keychain);
    QCOMPARE(added.password, u"青竹的 密码"_s);
    QCOMPARE(added.told, QStringList());
}

void TestSystemKeychain::testNoLoginKeyring()
{
    // A desktop that never made a login keyring: the service answers, reads find nothing, a write is refused
    // (or waits for a prompt that cannot show). The account is saved all the same, its password enciphered in
    // the store, and the user is told once.
    const QString reason = startSecretService(Keyring::StartedOnDemand);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const Added added = addAccountAsTheProgramDoes();
    QVERIFY(added.saved);
    QCOMPARE(added.place, SecretPlace::Enciphered);
    QCOMPARE(added.password, u"青竹的 密码"_s);
    QCOMPARE(added.told.size(), 1);
    QVERIFY2(added.told.first().startsWith(StoredSecrets::keptInStoreNotice(QString())),
             qPrintable(added.told.first()));
}

QTEST_GUILESS_MAIN(TestSystemKeychain)
#include "tst_systemkeychain.moc"
