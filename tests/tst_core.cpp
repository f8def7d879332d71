#include "BuildSettings.h"
#include "accounts/AppCredentials.h"
#include "common/AppPaths.h"
#include "common/DebugLog.h"
#include "common/Endpoints.h"
#include "common/Gbk.h"
#include "common/ReportListModel.h"
#include "common/TTBAPP.h"
#include "common/Timing.h"
#include "source/AssociationValue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void testEndpointOverrides();
    void testApiRecordCredentials_data();
    void testApiRecordCredentials();
    void testDebugLogMasksSessions_data();
    void testDebugLogMasksSessions();
    void testDebugLogKeepsResponsesOnlyWhileVisible();
    void testDebugLogKeepsTheLastLines();
    void testGbkCheck();
    void testAssociationSettings_data();
    void testAssociationSettings();
    void testReportListModel();
    void testTimingScale();
    void testDataFolder_data();
    void testDataFolder();
};

void TestCore::testEndpointOverrides()
{
    QProcessEnvironment env;
    env.insert(u"VORNIK_TOP_URL"_s, u"http://127.0.0.1:8123/router/rest"_s);
    env.insert(u"VORNIK_CONTAINER_URL"_s, u"http://127.0.0.1:8123/container"_s);
    const Endpoints e = Endpoints::fromEnvironment(env);
    QCOMPARE(e.restUrl, u"http://127.0.0.1:8123/router/rest"_s);
    QCOMPARE(e.restReferer, u"http://127.0.0.1:8123/"_s);
    QCOMPARE(e.containerUrl, u"http://127.0.0.1:8123/container"_s);
    QCOMPARE(e.loginUrl, Endpoints::builtIn().loginUrl);

    const Endpoints plain = Endpoints::fromEnvironment(QProcessEnvironment());
    QCOMPARE(plain.restUrl, u"https://eco.taobao.com/router/rest"_s);
    QCOMPARE(plain.restReferer, u"https://eco.taobao.com/"_s);
}

void TestCore::testApiRecordCredentials_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedSecret");
    const QString builtInKey = QString::fromUtf16(BuildSettings::DefaultAppKey);
    const QString builtInSecret = QString::fromUtf16(BuildSettings::DefaultAppSecret);
    QTest::newRow("custom row in use, trimmed") << true << u" 12345678 "_s << u" abc "_s << u"12345678"_s << u"abc"_s;
    QTest::newRow("custom row not in use") << false << u"12345678"_s << u"abc"_s << builtInKey << builtInSecret;
}

void TestCore::testApiRecordCredentials()
{
    QFETCH(bool, use);
    QFETCH(QString, appKey);
    QFETCH(QString, secret);
    QFETCH(QString, expectedKey);
    QFETCH(QString, expectedSecret);
    TTBAPP app;
    Endpoints endpoints = Endpoints::builtIn();
    endpoints.containerUrl = u"http://127.0.0.1:9/container"_s;
    AppCredentials::fillApiRecord(app, {use, appKey, secret}, endpoints);
    QCOMPARE(app.AppKey, expectedKey);
    QCOMPARE(app.AppSecret, expectedSecret);
    QCOMPARE(app.ContainerURL, u"http://127.0.0.1:9/container?appkey="_s + expectedKey);
    QCOMPARE(app.RestURL, endpoints.restUrl);
    QCOMPARE(app.RestReferer, endpoints.restReferer);
}

void TestCore::testDebugLogMasksSessions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("request body") << u"app_key=1&session=6100a1b2c3&v=2.0"_s << u"app_key=1&session=********&v=2.0"_s;
    QTest::newRow("last entry") << u"num=5&session=6100a1b2c3"_s << u"num=5&session=********"_s;
    QTest::newRow("page source") << u"<PRE>top_session=6100abc&top_sign=x</PRE>"_s
                                 << u"<PRE>top_session=********&top_sign=x</PRE>"_s;
    QTest::newRow("empty session stays empty") << u"a=1&session=&b=2"_s << u"a=1&session=&b=2"_s;
}

void TestCore::testDebugLogMasksSessions()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    DebugLog log;
    log.append(text);
    QCOMPARE(log.text(), masked);
}

void TestCore::testDebugLogKeepsResponsesOnlyWhileVisible()
{
    DebugLog log;
    log.appendIfVisible(u"hidden response"_s);
    log.append(u"parser failure"_s);
    log.toggle();
    log.appendIfVisible(u"visible response"_s);
    log.toggle();
    QVERIFY(!log.isVisible());
    QCOMPARE(log.text(), u"parser failure\nvisible response"_s);
}

void TestCore::testDebugLogKeepsTheLastLines()
{
    // A visible view collecting every answer of a long sync plan run must not grow without end.
    DebugLog log;
    log.setVisible(true);
    for (int i = 0; i < DebugLog::MaxLines; ++i)
        log.appendIfVisible(u"a%1\nb%1"_s.arg(i));
    const QStringList lines = log.text().split(u'\n');
    QCOMPARE(lines.size(), DebugLog::MaxLines);
    QCOMPARE(lines.first(), u"a%1"_s.arg(DebugLog::MaxLines / 2));
    QCOMPARE(lines.last(), u"b%1"_s.arg(DebugLog::MaxLines - 1));
}

void TestCore::testGbkCheck()
{
    QVERIFY(Gbk::isAvailable());
    QVERIFY(!Gbk::converterExists("no-such-charset"));
    QVERIFY(Gbk::canEncode(u"淘宝店铺 a-1"_s));
    QVERIFY(!Gbk::canEncode(u"\U0001F600"_s));
    QCOMPARE(Gbk::decode(Gbk::encode(u"淘宝"_s)), u"淘宝"_s);
}

void TestCore::testAssociationSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("0") << u"0"_s << 0;
    QTest::newRow("8") << u"8"_s << 8;
    QTest::newRow("out of range") << u"9"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("not a number") << u"abc"_s << 0;
}

void TestCore::testAssociationSettings()
{
    QFETCH(QString, stored);
    QFETCH(int, index);
    QCOMPARE(AssociationValue::indexFromSetting(stored), index);
    QCOMPARE(AssociationValue::captions().size(), AssociationValue::Count);
    QCOMPARE(AssociationValue::keyExpression(0, u"b"_s), u"b.outer_id || b.color || b.sku"_s);
}

void TestCore::testReportListModel()
{
    ReportListModel model({{u"A"_s, 10}, {u"B"_s, -1}}, {true, true});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"B"_s);
    model.setRows({{{u"a1"_s, u"b1"_s}, 11, false, -1, false},
                   {{u"a2"_s, u"b2"_s}, 12, true, 1, true},
                   {{u"a3"_s}, 13, false, 0, false}});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(1, 0), ReportListModel::KeyRole).toLongLong(), 12);
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model.data(model.index(2, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 240));
    QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.row(0).checked);
    model.removeRowsByIndex({2, 0});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.row(0).key, 12);
}

void TestCore::testTimingScale()
{
    const Timing fast(0.01);
    QCOMPARE(fast.scaled(10000), 100);
    QCOMPARE(fast.scaled(20), 1);
    QCOMPARE(Timing().scaled(200), 200);
    QScopedPointer<QObject> owner(new QObject);
    QTimer* timer = fast.makeTimer(owner.data(), 1000, true);
    QCOMPARE(timer->interval(), 10);
    QVERIFY(timer->isSingleShot());
    QVERIFY(!timer->isActive());
}

void TestCore::testDataFolder_data()
{
    QTest::addColumn<bool>("installedHere"); // the program's folder is the installed copy's folder
    QTest::addColumn<bool>("installerList"); // the Windows installer's list of installed files is beside the program
    QTest::addColumn<bool>("readOnly"); // the program's folder cannot be written
    QTest::addColumn<QString>("home"); // VORNIK_HOME
    QTest::addColumn<QString>("expected"); // "program", "per-user" or "home"
    QTest::newRow("a writable folder: portable") << false << false << false << QString() << u"program"_s;
    QTest::newRow("a read-only folder") << false << false << true << QString() << u"per-user"_s;
    // root may write to /usr/bin: an installed copy still keeps its data per user.
    QTest::newRow("the installed copy's writable folder") << true << false << false << QString() << u"per-user"_s;
    // So may a Windows user with administrator rights write to the folder the installer chose.
    QTest::newRow("a writable folder the installer installed to")
        << false << true << false << QString() << u"per-user"_s;
    QTest::newRow("VORNIK_HOME before a writable folder") << false << false << false << u"home"_s << u"home"_s;
    QTest::newRow("VORNIK_HOME before the installed copy's folder") << true << false << false << u"home"_s << u"home"_s;
    QTest::newRow("VORNIK_HOME of blanks is none") << false << false << false << u"  "_s << u"program"_s;
}

void TestCore::testDataFolder()
{
    QFETCH(bool, installedHere);
    QFETCH(bool, installerList);
    QFETCH(bool, readOnly);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(u"bin"_s) && dir.mkpath(u"other-bin"_s) && dir.mkpath(u"user"_s));
    const QString program = dir.filePath(u"bin"_s);
    const QString perUser = dir.filePath(u"user"_s);
    // Reached through another spelling of the same folder, as applicationDirPath() may give it.
    const QString installed = installedHere ? dir.filePath(u"bin/../bin/"_s) : dir.filePath(u"other-bin"_s);
    const QString listName = QString::fromUtf16(AppPaths::InstallerListName);
    if (installerList) {
        QFile list(QDir(program).filePath(listName));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("vornik.exe\r\n");
    }
    if (readOnly) {
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (AppPaths::canCreateFilesIn(program)) {
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into a read-only folder (root, or Windows ignoring it for folders)");
        }
    }
    QProcessEnvironment env;
    if (!home.isEmpty())
        env.insert(u"VORNIK_HOME"_s, home.trimmed().isEmpty() ? home : dir.filePath(home));

    const AppPaths paths = AppPaths::choose(program, installed, perUser, env);
    const QString expectedDir = expected == u"program"_s ? program
        : expected == u"per-user"_s                      ? perUser
                                                         : dir.filePath(home);
    QCOMPARE(paths.appPath, expectedDir + u'/');
    QCOMPARE(paths.storeFile(), expectedDir + u"/TBData/TBData.db"_s);
    QCOMPARE(paths.programDir, program + u'/');
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The write check leaves nothing behind in the program's folder.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             installerList ? QStringList{listName} : QStringList());
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
