// The sync plan's notices: the request each kind of receiver takes, the sender's retries and order against a
// receiver that answers as it is told, and the settings kept as secrets.
#include "FakeMarket.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/ProgramInfo.h"
#include "store/TADOMain.h"
#include "support/NoticeSettingsRun.h"
#include "support/TestContext.h"
#include "sync/NoticeFormat.h"
#include "sync/NoticeSender.h"
#include "sync/NoticeSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using StoredSecrets::NoticePart;

namespace {

// A DingTalk secret has this form: "SEC" and 64 hex digits.
const QString DingTalkSecret = u"SECa1b2c3d4e5f60718293a4b5c6d7e8f9001122334455667788990aabbccddeeff"_s;
const QString FeishuSecret = u"feishu-test-secret"_s;

// 2026-12-16 09:30:00 in China: 1797384600 seconds since the epoch.
QDateTime chinaMorning()
{
    return QDateTime(QDate(2026, 12, 16), QTime(9, 30), QTimeZone(8 * 3600));
}

// Neither robot's documentation publishes a signature for a fixed time and secret; these were computed apart
// from the program, with OpenSSL in a shell (and checked with Python's hmac):
//   printf '%s\n%s' 1797384600000 "$SEC" | openssl dgst -sha256 -hmac "$SEC" -binary | base64
//   printf '' | openssl dgst -sha256 -hmac "$(printf '%s\n%s' 1797384600 feishu-test-secret)" -binary | base64
const QByteArray DingTalkSignature = "BwfB7pxl5aCO5c1bUWxQIs7zJOG+OI6RaZPHz2ExjSQ=";
const QByteArray FeishuSignature = "h14udwOCdw3v7XaaKJBt9Wa5KmvhVzBgzEe3TbfTTS8=";

QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// A receiver on the loopback interface that answers each request as its script says, the last answer again
// once the script runs out: "ok" a robot's success, "500" an HTTP error, "refuse" a robot's refusal, "silent"
// no answer at all.
class ScriptedReceiver : public QObject
{
    Q_OBJECT

public:
    struct Received
    {
        QByteArray target; // path and query as sent
        QByteArray contentType;
        QByteArray body;
    };

    explicit ScriptedReceiver(QStringList script)
        : m_script(std::move(script))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url(const QString& pathAndQuery) const
    {
        return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()) + pathAndQuery;
    }
    QList<Received> received() const { return m_received; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Received request;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        request.target = lines.first().split(' ').value(1);
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "content-type")
                request.contentType = line.mid(colon + 1).trimmed();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        const QString answer = m_script.value(m_received.size(), m_script.last());
        m_received.append(request);
        if (answer == u"silent"_s)
            return;
        QByteArray status = "200 OK";
        QByteArray body = R"({"errcode":0,"errmsg":"ok"})";
        if (answer == u"500"_s) {
            status = "500 Internal Server Error";
            body = R"({"errcode":-1,"errmsg":"busy"})";
        } else if (answer == u"refuse"_s) {
            body = R"({"errcode":310000,"errmsg":"sign not match"})";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QStringList m_script;
    QList<Received> m_received;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testRequests_data();
    void testRequests();
    void testSignatures_data();
    void testSignatures();
    void testLongTextCutForRobot();
    void testTargetProblems_data();
    void testTargetProblems();
    void testAnswers_data();
    void testAnswers();
    void testSenderDelivers();
    void testSenderRetries_data();
    void testSenderRetries();
    void testSenderKeepsOrder();
    void testNothingPostedWithoutReceiver_data();
    void testNothingPostedWithoutReceiver();
    void testSimulatorRobotTakesNotice();
    void testSettingsKeptAsSecrets_data();
    void testSettingsKeptAsSecrets();

private:
    // Saves the notice settings as the settings dialog does and waits for the keychain.
    bool save(const NoticeSettings::Changes& changes);
    NoticeSettings::Read readTarget();
    // Sends one notice with the saved settings and waits for its end.
    NoticeSender::Outcome sendAndWait(NoticeSender& sender, const QString& title, const QString& text);

    std::unique_ptr<TestContext> m_test;
};

void TestNotices::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
}

void TestNotices::cleanup()
{
    m_test.reset();
}

bool TestNotices::save(const NoticeSettings::Changes& changes)
{
    return saveNoticeSettings(*m_test, changes);
}

NoticeSettings::Read TestNotices::readTarget()
{
    return readNoticeTarget(*m_test);
}

NoticeSender::Outcome TestNotices::sendAndWait(NoticeSender& sender, const QString& title, const QString& text)
{
    std::optional<NoticeSender::Outcome> outcome;
    sender.send(title, text, [&outcome](const NoticeSender::Outcome& o) { outcome = o; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 20000))
        return {false, u"no answer"_s, -1};
    return *outcome;
}

void TestNotices::testRequests_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QJsonObject>("body");

    const QString robot = u"https://oapi.dingtalk.com/robot/send?access_token=abc123"_s;
    const QString content = u"同步计划已停止\n下载失败.\n错误原因: 网络不通"_s;
    const QJsonObject dingTalk{{u"msgtype"_s, u"text"_s}, {u"text"_s, QJsonObject{{u"content"_s, content}}}};
    const QJsonObject feishu{{u"msg_type"_s, u"text"_s}, {u"content"_s, QJsonObject{{u"text"_s, content}}}};
    QJsonObject signedFeishu = feishu;
    signedFeishu.insert(u"timestamp"_s, u"1797384600"_s);
    signedFeishu.insert(u"sign"_s, QString::fromLatin1(FeishuSignature));
    const QJsonObject plain{{u"title"_s, u"同步计划已停止"_s},
                            {u"text"_s, u"下载失败.\n错误原因: 网络不通"_s},
                            {u"program"_s, ProgramInfo::ProductName()}};
    QJsonObject atChina = plain;
    atChina.insert(u"time"_s, u"2026-12-16T09:30:00+08:00"_s);
    QJsonObject atUtc = plain;
    atUtc.insert(u"time"_s, u"2026-12-16T01:30:00+00:00"_s);

    QTest::newRow("DingTalk") << int(NoticeKind::DingTalk) << QString() << chinaMorning() << robot << dingTalk;
    // The signature is added to the address's own query, percent-encoded.
    QTest::newRow("DingTalk, signed") << int(NoticeKind::DingTalk) << DingTalkSecret << chinaMorning()
                                      << robot
            + u"&timestamp=1797384600000&sign=BwfB7pxl5aCO5c1bUWxQIs7zJOG%2BOI6RaZPHz2ExjSQ%3D"_s
                                      << dingTalk;
    // A kind that does not sign ignores a secret left in the hidden field.
    QTest::newRow("WeCom") << int(NoticeKind::WeCom) << DingTalkSecret << chinaMorning() << robot << dingTalk;
    QTest::newRow("Feishu") << int(NoticeKind::Feishu) << QString() << chinaMorning() << robot << feishu;
    QTest::newRow("Feishu, signed") << int(NoticeKind::Feishu) << FeishuSecret << chinaMorning() << robot
                                    << signedFeishu;
    QTest::newRow("JSON") << int(NoticeKind::Json) << QString() << chinaMorning() << robot << atChina;
    QTest::newRow("JSON, at UTC") << int(NoticeKind::Json) << QString() << chinaMorning().toUTC() << robot << atUtc;
}

void TestNotices::testRequests()
{
    QFETCH(int, kind);
    QFETCH(QString, secret);
    QFETCH(QDateTime, now);
    QFETCH(QString, url);
    QFETCH(QJsonObject, body);
    const NoticeTarget target{NoticeKind(kind), u" https://oapi.dingtalk.com/robot/send?access_token=abc123 "_s,
                              secret};
    const NoticeFormat::Request request
        = NoticeFormat::request(target, u"同步计划已停止"_s, u"下载失败.\r\n错误原因: 网络不通"_s, now);
    QCOMPARE(request.url.toEncoded(), url.toUtf8());
    QJsonParseError error;
    QCOMPARE(QJsonDocument::fromJson(request.body, &error).object(), body);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestNotices::testSignatures_data()
{
    QTest::addColumn<bool>("dingTalk");
    QTest::addColumn<QByteArray>("signature");
    QTest::newRow("DingTalk: milliseconds, the secret as key") << true << DingTalkSignature;
    QTest::newRow("Feishu: seconds, the secret in the key") << false << FeishuSignature;
}

void TestNotices::testSignatures()
{
    QFETCH(bool, dingTalk);
    QFETCH(QByteArray, signature);
    const QDateTime now = chinaMorning();
    QCOMPARE(dingTalk ? NoticeFormat::dingTalkSignature(now.toMSecsSinceEpoch(), DingTalkSecret)
                      : NoticeFormat::feishuSignature(now.toSecsSinceEpoch(), FeishuSecret),
             signature);
}

void TestNotices::testLongTextCutForRobot()
{
    // A summary longer than a WeCom message may be still arrives, cut on a whole character.
    const QString text = QString(3000, u'库');
    const NoticeFormat::Request request = NoticeFormat::request(
        {NoticeKind::WeCom, u"https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k"_s, QString()}, u"汇总"_s, text,
        chinaMorning());
    const QString content = json(request.body).value(u"text"_s).toObject().value(u"content"_s).toString();
    QVERIFY(content.toUtf8().size() <= NoticeFormat::contentLimit(NoticeKind::WeCom));
    QVERIFY(content.toUtf8().size() > NoticeFormat::contentLimit(NoticeKind::WeCom) - 3);
    QVERIFY(content.startsWith(u"汇总\n库库"_s));
    QVERIFY(content.endsWith(u"库…"_s));
    // An address of the seller's own takes it whole.
    const NoticeFormat::Request whole = NoticeFormat::request({NoticeKind::Json, u"http://127.0.0.1/hook"_s, QString()},
                                                              u"汇总"_s, text, chinaMorning());
    QCOMPARE(json(whole.body).value(u"text"_s).toString(), text);
}

void TestNotices::testTargetProblems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("problem");
    const QString badAddress = u"通知地址不正确,应是以 http:// 或 https:// 开头的完整网址."_s;
    const int dingTalk = int(NoticeKind::DingTalk);
    QTest::newRow("no receiver") << int(NoticeKind::None) << u"https://a.example/x"_s << QString()
                                 << u"请先选择通知方式."_s;
    QTest::newRow("no address") << dingTalk << u"  "_s << QString() << u"请输入通知地址."_s;
    QTest::newRow("no scheme") << dingTalk << u"oapi.dingtalk.com/robot/send?access_token=1"_s << QString()
                               << badAddress;
    QTest::newRow("another scheme") << dingTalk << u"file:///etc/passwd"_s << QString() << badAddress;
    QTest::newRow("no host") << dingTalk << u"https://"_s << QString() << badAddress;
    QTest::newRow("a DingTalk secret without SEC")
        << dingTalk << u"https://oapi.dingtalk.com/robot/send?access_token=1"_s << u"a1b2"_s
        << u"钉钉机器人的加签密钥应以 SEC 开头."_s;
    QTest::newRow("a Feishu secret has no prefix")
        << int(NoticeKind::Feishu) << u"https://open.feishu.cn/open-apis/bot/v2/hook/1"_s << u"a1b2"_s << QString();
    QTest::newRow("a local receiver with a port")
        << int(NoticeKind::Json) << u"http://127.0.0.1:8080/hook"_s << QString() << QString();
}

void TestNotices::testTargetProblems()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QString, secret);
    QFETCH(QString, problem);
    const NoticeTarget target{NoticeKind(kind), address, secret};
    QCOMPARE(target.problem(), problem);
    // A target with a problem gives no request to send.
    QCOMPARE(NoticeFormat::request(target, u"t"_s, u"x"_s, chinaMorning()).url.isValid(), problem.isEmpty());
}

void TestNotices::testAnswers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("problem");
    const QString unknown = u"机器人的回答无法识别"_s;
    QTest::newRow("DingTalk took it") << int(NoticeKind::DingTalk) << QByteArray(R"({"errcode":0,"errmsg":"ok"})")
                                      << QString();
    QTest::newRow("DingTalk refused") << int(NoticeKind::DingTalk)
                                      << QByteArray(R"({"errcode":310000,"errmsg":"sign not match"})")
                                      << u"机器人拒绝了通知(310000): sign not match"_s;
    QTest::newRow("WeCom, a portal's page") << int(NoticeKind::WeCom) << QByteArray("<html>login</html>") << unknown;
    QTest::newRow("WeCom, no errcode") << int(NoticeKind::WeCom) << QByteArray(R"({"code":0})") << unknown;
    QTest::newRow("Feishu took it") << int(NoticeKind::Feishu) << QByteArray(R"({"code":0,"data":{},"msg":"success"})")
                                    << QString();
    QTest::newRow("Feishu's older answer")
        << int(NoticeKind::Feishu) << QByteArray(R"({"Extra":null,"StatusCode":0,"StatusMessage":"success"})")
        << QString();
    QTest::newRow("Feishu refused") << int(NoticeKind::Feishu)
                                    << QByteArray(R"({"code":19021,"data":{},"msg":"sign match fail"})")
                                    << u"机器人拒绝了通知(19021): sign match fail"_s;
    QTest::newRow("any address: its status decides") << int(NoticeKind::Json) << QByteArray("accepted") << QString();
}

void TestNotices::testAnswers()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    QFETCH(QString, problem);
    QCOMPARE(NoticeFormat::answerProblem(NoticeKind(kind), body), problem);
}

void TestNotices::testSenderDelivers()
{
    ScriptedReceiver receiver({u"ok"_s});
    const QString address = receiver.url(u"/robot/send?access_token=abc123"_s);
    QVERIFY(save({NoticeKind::DingTalk, false, address, DingTalkSecret}));
    NoticeSender sender(m_test->ctx());
    QVERIFY(sender.isConfigured());

    const NoticeSender::Outcome outcome = sendAndWait(sender, u"同步计划已停止"_s, u"第一行\r\n第二行"_s);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QCOMPARE(outcome.attempts, 1);
    QCOMPARE(receiver.received().size(), 1);
    const ScriptedReceiver::Received request = receiver.received().first();
    QCOMPARE(request.contentType, QByteArray("application/json; charset=utf-8"));
    QCOMPARE(json(request.body).value(u"text"_s).toObject().value(u"content"_s).toString(),
             u"同步计划已停止\n第一行\n第二行"_s);
    // Signed at the clock's time.
    const QUrlQuery query(QUrl::fromEncoded("http://x" + request.target));
    const qint64 ms = m_test->clock().now().toMSecsSinceEpoch();
    QCOMPARE(query.queryItemValue(u"access_token"_s), u"abc123"_s);
    QCOMPARE(query.queryItemValue(u"timestamp"_s), QString::number(ms));
    QCOMPARE(query.queryItemValue(u"sign"_s, QUrl::FullyDecoded),
             QString::fromLatin1(NoticeFormat::dingTalkSignature(ms, DingTalkSecret)));

    // The debug log names the notice and the receiver's host, never its token or the secret.
    const QString log = m_test->ctx().debugLog().text();
    QVERIFY2(log.contains(u"同步通知 \"同步计划已停止\" 发往 "_s + receiver.url(u"/***: 已发送"_s)), qPrintable(log));
    QVERIFY(!log.contains(u"abc123"_s));
    QVERIFY(!log.contains(DingTalkSecret.mid(3, 16)));
}

void TestNotices::testSenderRetries_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fails twice, then takes it") << QStringList{u"500"_s, u"500"_s, u"ok"_s} << true << QString();
    QTest::newRow("an HTTP error every time")
        << QStringList{u"500"_s} << false << u"通知发送失败: 服务器回答 HTTP 500"_s;
    QTest::newRow("the robot refuses every time")
        << QStringList{u"refuse"_s} << false << u"通知发送失败: 机器人拒绝了通知(310000): sign not match"_s;
    QTest::newRow("no answer in time") << QStringList{u"silent"_s} << false << u"通知发送失败: 10秒内没有回答"_s;
}

void TestNotices::testSenderRetries()
{
    QFETCH(QStringList, script);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    ScriptedReceiver receiver(script);
    QVERIFY(save({NoticeKind::WeCom, false, receiver.url(u"/cgi-bin/webhook/send?key=k1"_s), std::nullopt}));
    NoticeSender sender(m_test->ctx());

    const NoticeSender::Outcome outcome = sendAndWait(sender, u"标题"_s, u"内容"_s);
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.reason, reason);
    // Three attempts in all, whatever failed.
    QCOMPARE(outcome.attempts, 3);
    QCOMPARE(receiver.received().size(), 3);
    for (const ScriptedReceiver::Received& request : receiver.received())
        QCOMPARE(request.body, receiver.received().first().body);
    QVERIFY(sender.isIdle());
}

void TestNotices::testSenderKeepsOrder()
{
    ScriptedReceiver receiver({u"500"_s, u"ok"_s});
    QVERIFY(save({NoticeKind::Json, false, receiver.url(u"/hook"_s), std::nullopt}));
    NoticeSender sender(m_test->ctx());
    QStringList ended;
    sender.send(u"第一条"_s, QString(),
                [&ended](const NoticeSender::Outcome& o) { ended << u"第一条 %1 %2"_s.arg(o.ok).arg(o.attempts); });
    sender.send(u"第二条"_s, QString(),
                [&ended](const NoticeSender::Outcome& o) { ended << u"第二条 %1 %2"_s.arg(o.ok).arg(o.attempts); });
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 20000);
    QCOMPARE(ended, (QStringList{u"第一条 1 2"_s, u"第二条 1 1"_s}));
    // The second one waited while the first one paused before its second attempt.
    QStringList titles;
    for (const ScriptedReceiver::Received& request : receiver.received())
        titles << json(request.body).value(u"title"_s).toString();
    QCOMPARE(titles, (QStringList{u"第一条"_s, u"第一条"_s, u"第二条"_s}));
}

void TestNotices::testNothingPostedWithoutReceiver_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no receiver chosen") << false << u"通知发送失败: 没有设置通知方式"_s;
    QTest::newRow("the address cannot be read")
        << true << u"通知发送失败: 无法读取通知地址: "_s + MemoryKeychain::failureReason();
}

void TestNotices::testNothingPostedWithoutReceiver()
{
    QFETCH(bool, configured);
    QFETCH(QString, reason);
    ScriptedReceiver receiver({u"ok"_s});
    if (configured) {
        QVERIFY(save({NoticeKind::Json, false, receiver.url(u"/hook"_s), std::nullopt}));
        m_test->keychain().failReads(u"/notice:address"_s);
    }
    NoticeSender sender(m_test->ctx());
    QCOMPARE(sender.isConfigured(), configured);
    const NoticeSender::Outcome outcome = sendAndWait(sender, u"标题"_s, u"内容"_s);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(outcome.attempts, 0);
    QVERIFY(receiver.received().isEmpty());
}

void TestNotices::testSimulatorRobotTakesNotice()
{
    // The sandbox's receiver answers as a robot that took the notice.
    fakemarket::FakeMarket market;
    QVERIFY(market.listen());
    QVERIFY(save({NoticeKind::Feishu, false, market.robotUrl(u"open-apis/bot/v2/hook/x"_s), std::nullopt}));
    NoticeSender sender(m_test->ctx());
    // The simulator answers as DingTalk and WeCom do; a Feishu bot's answer differs and is told apart.
    NoticeSender::Outcome outcome = sendAndWait(sender, u"标题"_s, u"内容"_s);
    QCOMPARE(outcome.reason, u"通知发送失败: 机器人的回答无法识别"_s);

    QVERIFY(save({NoticeKind::WeCom, false, market.robotUrl(u"cgi-bin/webhook/send?key=k"_s), std::nullopt}));
    market.clearLog();
    outcome = sendAndWait(sender, u"标题"_s, u"内容"_s);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QCOMPARE(market.robotNotices().size(), 1);
    QCOMPARE(market.robotNotices().first().path, u"/robot/cgi-bin/webhook/send"_s);
    QCOMPARE(json(market.robotNotices().first().body).value(u"text"_s).toObject().value(u"content"_s).toString(),
             u"标题\n内容"_s);
}

void TestNotices::testSettingsKeptAsSecrets_data()
{
    QTest::addColumn<bool>("keychain");
    QTest::newRow("in the system keychain") << true;
    QTest::newRow("no keychain: enciphered in the store, moved at a later start") << false;
}

void TestNotices::testSettingsKeptAsSecrets()
{
    QFETCH(bool, keychain);
    const QString address = u"https://oapi.dingtalk.com/robot/send?access_token=abc123"_s;
    if (!keychain) {
        m_test->keychain().setAvailable(false);
        QVERIFY(m_test->reopen());
        m_test->prompt().clear();
    }
    QVERIFY(save({NoticeKind::DingTalk, true, address, DingTalkSecret}));
    // The store of the context as it is now: a later start opens it again.
    const auto params = [this]() -> const Params& { return m_test->ctx().store().params(); };
    const auto place = [&params](NoticePart part) { return params().GetParam(StoredSecrets::noticePlaceParam(part)); };
    const auto key = [&params](NoticePart part) { return StoredSecrets::noticeKey(params(), part); };
    QCOMPARE(params().GetParam(ParamNo::NoticeKind), u"1"_s);
    QCOMPARE(params().GetParam(ParamNo::NoticeDailySummary), u"1"_s);
    QVERIFY(NoticeSettings::dailySummary(params()));
    // Never in clear in the store.
    QVERIFY(!params().GetParam(ParamNo::NoticeAddress).contains(u"abc123"_s));
    QVERIFY(!params().GetParam(ParamNo::NoticeSecret).contains(DingTalkSecret.mid(3)));
    const QString expectedPlace = QString::number(int(keychain ? SecretPlace::Keychain : SecretPlace::Enciphered));
    QCOMPARE(place(NoticePart::Address), expectedPlace);
    QCOMPARE(place(NoticePart::SigningSecret), expectedPlace);
    if (keychain) {
        QCOMPARE(m_test->keychain().entries(),
                 (QMap<QString, QString>{{key(NoticePart::Address), address},
                                         {key(NoticePart::SigningSecret), DingTalkSecret}}));
        QVERIFY(m_test->prompt().entries().isEmpty());
    } else {
        QVERIFY(m_test->keychain().entries().isEmpty());
        QCOMPARE(m_test->prompt().texts(),
                 QStringList{StoredSecrets::keptInStoreNotice(u"系统钥匙串不可用(no keychain service)"_s)});
        // The next start that finds a keychain moves them there.
        m_test->keychain().setAvailable(true);
        QVERIFY(m_test->reopen());
        QCOMPARE(place(NoticePart::Address), u"2"_s);
        QCOMPARE(place(NoticePart::SigningSecret), u"2"_s);
        QCOMPARE(m_test->keychain().entries().value(key(NoticePart::Address)), address);
    }
    NoticeSettings::Read read = readTarget();
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.target.kind, NoticeKind::DingTalk);
    QCOMPARE(read.target.address, address);
    QCOMPARE(read.target.secret, DingTalkSecret);

    // A new address replaces the entry of the old one; a secret left as it was is not written again.
    m_test->keychain().clearLog();
    QVERIFY(save({NoticeKind::DingTalk, false, address + u"9"_s, std::nullopt}));
    QCOMPARE(m_test->keychain().entries(),
             (QMap<QString, QString>{{key(NoticePart::Address), address + u"9"_s},
                                     {key(NoticePart::SigningSecret), DingTalkSecret}}));
    QVERIFY(!m_test->keychain().log().join(u'\n').contains(u"write "_s + key(NoticePart::SigningSecret)));
    QVERIFY(!NoticeSettings::dailySummary(params()));

    // An emptied secret leaves nothing behind; a kind that does not sign does not read it.
    QVERIFY(save({NoticeKind::WeCom, false, std::nullopt, QString()}));
    QCOMPARE(place(NoticePart::SigningSecret), u"0"_s);
    QCOMPARE(params().GetParam(ParamNo::NoticeSecret), QString());
    QCOMPARE(m_test->keychain().entries().keys(), QStringList{key(NoticePart::Address)});
    read = readTarget();
    QCOMPARE(read.target.kind, NoticeKind::WeCom);
    QCOMPARE(read.target.address, address + u"9"_s);
    QCOMPARE(read.target.secret, QString());
}

QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
