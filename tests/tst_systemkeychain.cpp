// SystemKeychain against a real Secret Service: a session bus of the test's own with an unlocked GNOME Keyring
// in a temporary home, so that the user's own keychain is never touched.
#include "common/SystemKeychain.h"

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
    void testNoServiceIsUnavailable();
    void testWriteReadRemove();

private:
    // Starts the bus and the keyring; the reason they could not be started, or empty.
    QString startSecretService();
    // Runs one keychain operation and waits for its answer.
    SecretStore::Result answerOf(const std::function<void(QObject*, SecretStore::Done)>& operation);

    QTemporaryDir m_home;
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
}

SecretStore::Result TestSystemKeychain::answerOf(const std::function<void(QObject*, SecretStore::Done)>& operation)
{
    const auto answer = std::make_shared<std::optional<SecretStore::Result>>();
    operation(this, [answer](const SecretStore::Result& result) { *answer = result; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 30000))
        return {SecretStore::Status::Failed, u"no answer"_s, QString()};
    return answer->value();
}

QString TestSystemKeychain::startSecretService()
{
    const QString busProgram = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    const QString keyringProgram = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
    if (busProgram.isEmpty() || keyringProgram.isEmpty())
        return u"dbus-daemon or gnome-keyring-daemon is not installed (scripts/install-deps.sh installs them)"_s;

    // Everything the bus and the keyring write stays in the temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = m_home.filePath(u"run"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);

    m_bus.setProcessEnvironment(env);
    m_bus.start(busProgram, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000))
        return u"the session bus did not start: "_s + m_bus.errorString();
    const QString address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
    if (address.isEmpty())
        return u"the session bus told no address"_s;
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);

    // --unlock reads the login keyring's password from standard input, and makes the keyring when there is none.
    m_keyring.setProcessEnvironment(env);
    m_keyring.start(keyringProgram, {u"--unlock"_s, u"--components=secrets"_s, u"--foreground"_s});
    if (!m_keyring.waitForStarted(10000))
        return u"gnome-keyring-daemon did not start: "_s + m_keyring.errorString();
    m_keyring.write("test-password");
    m_keyring.closeWriteChannel();

    // Nobody may ask for the service before the keyring owns it: the bus would start another keyring.
    QDBusConnection bus = QDBusConnection::connectToBus(address, u"keychain-test-watch"_s);
    const bool registered
        = bus.isConnected()
        && QTest::qWaitFor(
              [&bus] { return bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s).value(); }, 20000);
    QDBusConnection::disconnectFromBus(u"keychain-test-watch"_s);
    if (!registered)
        return u"gnome-keyring-daemon never offered the Secret Service: "_s
            + QString::fromLocal8Bit(m_keyring.readAllStandardError());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    return QString();
}

void TestSystemKeychain::testNoServiceIsUnavailable()
{
    // A bus address where nothing listens: the keychain's answer is "unavailable", whatever error the service
    // library gives, so that the program keeps its secrets in the store.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_home.filePath(u"no-bus"_s)));
    SystemKeychain keychain;
    const SecretStore::Result result
        = answerOf([&keychain](QObject* context, SecretStore::Done done) { keychain.probe(context, done); });
    QCOMPARE(result.status, SecretStore::Status::Unavailable);
}

void TestSystemKeychain::testWriteReadRemove()
{
    const QString reason = startSecretService();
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
}

QTEST_GUILESS_MAIN(TestSystemKeychain)
#include "tst_systemkeychain.moc"
