#include "FakeMarket.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using fakemarket::FakeMarket;
using fakemarket::Fault;
using fakemarket::LoggedRequest;

namespace {

using Params = QMap<QString, QString>;

enum class Transport { Query, Body, SystemInQuery, BodyWithPlusSpaces };

// Written independently of the simulator's own signing so that a shared mistake cannot hide.
QString clientSign(const Params& params, const QString& secret)
{
    QList<QByteArray> names;
    for (const QString& name : params.keys()) {
        if (name != u"sign"_s)
            names << name.toUtf8();
    }
    std::sort(names.begin(), names.end());
    QByteArray text = secret.toUtf8();
    for (const QByteArray& name : names)
        text += name + params.value(QString::fromUtf8(name)).toUtf8();
    text += secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

QString testSecret()
{
    return u"0123456789abcdef0123456789abcdef"_s;
}

Params signedParams(Params params, const QString& secret = testSecret())
{
    params.insert(u"sign"_s, clientSign(params, secret));
    return params;
}

Params listParams(const QString& numIids, const QString& fields = QString())
{
    return {
        {u"method"_s, u"taobao.items.list.get"_s},
        {u"app_key"_s, u"12345678"_s},
        {u"timestamp"_s, u"2024-05-01 10:00:00"_s},
        {u"v"_s, u"2.0"_s},
        {u"format"_s, u"xml"_s},
        {u"sign_method"_s, u"md5"_s},
        {u"num_iids"_s, numIids},
        {u"fields"_s, fields},
    };
}

// Empty session or outer_id: the parameter is left out.
Params customParams(const QString& session, const QString& outerId, const QString& fields)
{
    Params params{
        {u"method"_s, u"taobao.items.custom.get"_s},
        {u"app_key"_s, u"12345678"_s},
        {u"timestamp"_s, u"2024-05-01 10:00:00"_s},
        {u"v"_s, u"2.0"_s},
        {u"format"_s, u"xml"_s},
        {u"sign_method"_s, u"md5"_s},
        {u"fields"_s, fields},
    };
    if (!session.isEmpty())
        params.insert(u"session"_s, session);
    if (!outerId.isEmpty())
        params.insert(u"outer_id"_s, outerId);
    return params;
}

QByteArray formEncode(const Params& params, bool plusForSpace = false)
{
    QByteArrayList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QByteArray value = it.value().toUtf8().toPercentEncoding();
        if (plusForSpace)
            value.replace("%20", "+");
        pairs << it.key().toUtf8().toPercentEncoding() + '=' + value;
    }
    return pairs.join('&');
}

QString errorCode(const QByteArray& body)
{
    static const QRegularExpression code(u"^<\\?xml [^>]*\\?><error_response><code>(\\d+)</code>"_s);
    return code.match(QString::fromUtf8(body)).captured(1);
}

const char* const fixtureJson = R"json({
    "apps": [ { "app_key": "87654321", "secret": "fixture-secret" } ],
    "shops": [ { "nick": "测试店", "type": "taobao", "items": [
        { "num_iid": 101, "title": "T恤 \u0022A&B\u0022 <新>", "outer_id": "T-1", "price": "59.00",
          "props_name": "20000:3275069:品牌:优衣库;13021751:30412:货号:A1234",
          "property_alias": "1627207:28320:深红",
          "skus": [
            { "sku_id": 9001, "properties": "1627207:28320;20509:28315",
              "properties_name": "1627207:28320:颜色分类:红色;20509:28315:尺码:XL",
              "quantity": 5, "price": "59.00", "outer_id": "T-1-R" },
            { "sku_id": 9002, "properties": "1627207:28341;20509:28315",
              "properties_name": "1627207:28341:颜色分类:黑色;20509:28315:尺码:XL",
              "quantity": 2, "price": "55.00", "outer_id": "T-1-B" } ] },
        { "num_iid": 102, "title": "马克杯", "approve_status": "instock", "num": 3, "price": "12.50",
          "is_fenxiao": 1 }
    ] } ]
})json";

// Two shops sharing the merchant code T-1, with near misses of it in the first.
const char* const twoShopsJson = R"json({
    "shops": [
        { "nick": "Leaf本店", "items": [
            { "num_iid": 201, "title": "a", "outer_id": "T-1", "approve_status": "instock", "price": "1.00",
              "skus": [ { "sku_id": 9101, "properties": "1:1", "quantity": 2 },
                        { "sku_id": 9102, "properties": "1:2", "quantity": 0 } ] },
            { "num_iid": 202, "title": "b", "outer_id": "t-1", "price": "1.00" },
            { "num_iid": 203, "title": "c", "outer_id": "T-10", "price": "1.00" },
            { "num_iid": 204, "title": "d", "outer_id": "T-1", "num": 5, "price": "2.00" } ] },
        { "nick": "别家", "items": [ { "num_iid": 301, "title": "e", "outer_id": "T-1", "price": "3.00" } ] }
    ],
    "sessions": [ { "session": "6100own", "nick": "Leaf本店" }, { "session": "6100other", "nick": "别家" } ]
})json";

const char* const xmlHead = R"(<?xml version="1.0" encoding="utf-8" ?>)";

} // namespace

class TestFakeMarket : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testItemsListGetAnswer();
    void testFieldSelection_data();
    void testFieldSelection();
    void testItemsCustomGet_data();
    void testItemsCustomGet();
    void testSandboxOwnShop();
    void testWorkedSignExampleAccepted();
    void testRefusals_data();
    void testRefusals();
    void testParametersArriveIntact_data();
    void testParametersArriveIntact();
    void testErrorResponseFaultOnCallNumber();
    void testFaultsReachClient_data();
    void testFaultsReachClient();
    void testRequestLog();
    void testLoadCatalogueReplacesSample();
    void testBadCatalogueKeepsCurrent_data();
    void testBadCatalogueKeepsCurrent();
    void testRawHttp_data();
    void testRawHttp();

private:
    struct Answer
    {
        bool finished = false;
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
    };

    Answer send(const Params& params, Transport transport = Transport::Body, int transferTimeoutMs = 0);
    Answer wait(QNetworkReply* reply);
    QByteArray listAnswer(const QString& numIids, const QString& fields = QString());

    std::unique_ptr<FakeMarket> m_market;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestFakeMarket::init()
{
    m_market = std::make_unique<FakeMarket>();
    QVERIFY(m_market->listen());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_network->setProxy(QNetworkProxy::NoProxy);
}

void TestFakeMarket::cleanup()
{
    m_network.reset();
    m_market.reset();
}

TestFakeMarket::Answer TestFakeMarket::send(const Params& params, Transport transport, int transferTimeoutMs)
{
    static const QStringList systemNames{u"method"_s, u"app_key"_s,     u"timestamp"_s, u"v"_s,
                                         u"format"_s, u"sign_method"_s, u"sign"_s,      u"session"_s};
    Params queryParams;
    Params bodyParams;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const bool inQuery = transport == Transport::Query
            || (transport == Transport::SystemInQuery && systemNames.contains(it.key()));
        (inQuery ? queryParams : bodyParams).insert(it.key(), it.value());
    }

    QUrl url(m_market->restUrl());
    if (!queryParams.isEmpty())
        url.setQuery(QString::fromLatin1(formEncode(queryParams)), QUrl::StrictMode);
    QNetworkRequest request(url);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    if (transport == Transport::Query)
        return wait(m_network->get(request));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded;charset=utf-8"_s);
    return wait(m_network->post(request, formEncode(bodyParams, transport == Transport::BodyWithPlusSpaces)));
}

TestFakeMarket::Answer TestFakeMarket::wait(QNetworkReply* reply)
{
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    answer.finished = reply->isFinished() || finished.wait(30000);
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    if (reply->isOpen())
        answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

QByteArray TestFakeMarket::listAnswer(const QString& numIids, const QString& fields)
{
    const Answer answer = send(signedParams(listParams(numIids, fields)));
    return answer.finished ? answer.body : QByteArray("(no answer)");
}

void TestFakeMarket::testItemsListGetAnswer()
{
    QVERIFY(m_market->loadCatalogueJson(fixtureJson));
    // Requested order, the unknown id left out, the item without SKUs has no <skus> nor empty fields.
    const QByteArray expected = QByteArray(xmlHead)
        + "<items_list_get_response><items list=\"true\">"
          "<item><approve_status>instock</approve_status><is_fenxiao>1</is_fenxiao><nick>测试店</nick>"
          "<num>3</num><num_iid>102</num_iid><price>12.50</price><title>马克杯</title></item>"
          "<item><approve_status>onsale</approve_status><is_fenxiao>0</is_fenxiao><nick>测试店</nick>"
          "<num>7</num><num_iid>101</num_iid><outer_id>T-1</outer_id><price>59.00</price>"
          "<property_alias>1627207:28320:深红</property_alias>"
          "<props_name>20000:3275069:品牌:优衣库;13021751:30412:货号:A1234</props_name>"
          "<skus list=\"true\">"
          "<sku><outer_id>T-1-R</outer_id><price>59.00</price><properties>1627207:28320;20509:28315</properties>"
          "<properties_name>1627207:28320:颜色分类:红色;20509:28315:尺码:XL</properties_name>"
          "<quantity>5</quantity><sku_id>9001</sku_id></sku>"
          "<sku><outer_id>T-1-B</outer_id><price>55.00</price><properties>1627207:28341;20509:28315</properties>"
          "<properties_name>1627207:28341:颜色分类:黑色;20509:28315:尺码:XL</properties_name>"
          "<quantity>2</quantity><sku_id>9002</sku_id></sku>"
          "</skus><title>T恤 &quot;A&amp;B&quot; &lt;新&gt;</title></item>"
          "</items></items_list_get_response>";
    QCOMPARE(listAnswer(u"102,999,101"_s), expected);
}

void TestFakeMarket::testFieldSelection_data()
{
    QTest::addColumn<QString>("numIids");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray title = "<title>T恤 &quot;A&amp;B&quot; &lt;新&gt;</title>";
    QTest::newRow("item fields only, SKUs left out")
        << u"101"_s << u"title,num_iid"_s
        << QByteArray("<items_list_get_response><items list=\"true\"><item><num_iid>101</num_iid>" + title
                      + "</item></items></items_list_get_response>");
    QTest::newRow("one SKU field")
        << u"101"_s << u"num_iid, sku.sku_id"_s
        << QByteArray("<items_list_get_response><items list=\"true\"><item><num_iid>101</num_iid><skus list=\"true\">"
                      "<sku><sku_id>9001</sku_id></sku><sku><sku_id>9002</sku_id></sku></skus></item></items>"
                      "</items_list_get_response>");
    QTest::newRow("nothing found") << u"5200000001,999"_s << u"num_iid"_s
                                   << QByteArray("<items_list_get_response></items_list_get_response>");
}

void TestFakeMarket::testFieldSelection()
{
    QFETCH(QString, numIids);
    QFETCH(QString, fields);
    QFETCH(QByteArray, expected);
    QVERIFY(m_market->loadCatalogueJson(fixtureJson));
    QCOMPARE(listAnswer(numIids, fields), QByteArray(xmlHead + expected));
}

void TestFakeMarket::testItemsCustomGet_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("outerId");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("own shop only, exact code, catalogue order, any listing state")
        << u"6100own"_s << u"T-1"_s << u"approve_status,num_iid,sku.quantity"_s
        << QByteArray("<items_custom_get_response><items list=\"true\">"
                      "<item><approve_status>instock</approve_status><num_iid>201</num_iid><skus list=\"true\">"
                      "<sku><quantity>2</quantity></sku><sku><quantity>0</quantity></sku></skus></item>"
                      "<item><approve_status>onsale</approve_status><num_iid>204</num_iid></item>"
                      "</items></items_custom_get_response>");
    QTest::newRow("another shop's session, every field")
        << u"6100other"_s << u"T-1"_s << QString()
        << QByteArray("<items_custom_get_response><items list=\"true\"><item><approve_status>onsale</approve_status>"
                      "<is_fenxiao>0</is_fenxiao><nick>别家</nick><num>0</num><num_iid>301</num_iid>"
                      "<outer_id>T-1</outer_id><price>3.00</price><title>e</title></item></items>"
                      "</items_custom_get_response>");
    QTest::newRow("only a prefix of codes") << u"6100own"_s << u"T-"_s << u"num_iid"_s
                                            << QByteArray("<items_custom_get_response></items_custom_get_response>");
    QTest::newRow("outer_id left out")
        << u"6100own"_s << QString() << u"num_iid"_s
        << QByteArray("<error_response><code>40</code><msg>Missing required arguments</msg>"
                      "<sub_code>isv.missing-parameter:outer_id</sub_code><sub_msg>Missing parameter outer_id</sub_msg>"
                      "</error_response>");
    const QByteArray invalidSession = "<error_response><code>27</code><msg>Invalid session</msg></error_response>";
    QTest::newRow("session left out") << QString() << u"T-1"_s << u"num_iid"_s << invalidSession;
    QTest::newRow("unknown session") << u"6100nobody"_s << u"T-1"_s << u"num_iid"_s << invalidSession;
}

void TestFakeMarket::testItemsCustomGet()
{
    QFETCH(QString, session);
    QFETCH(QString, outerId);
    QFETCH(QString, fields);
    QFETCH(QByteArray, expected);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(twoShopsJson, &error), qPrintable(error));

    const Answer answer = send(signedParams(customParams(session, outerId, fields)));
    QVERIFY(answer.finished);
    QCOMPARE(answer.body, QByteArray(xmlHead + expected));
}

// The sandbox's own shop: its session reads any shop's items by id, and its own items by merchant code only.
void TestFakeMarket::testSandboxOwnShop()
{
    const QString session = u"6100lf00000000000004"_s;
    Params list = listParams(u"5300000001,5200000001"_s, u"nick,num_iid"_s);
    list.insert(u"session"_s, session);
    QCOMPARE(send(signedParams(list)).body,
             QByteArray(xmlHead
                        + QByteArray("<items_list_get_response><items list=\"true\">"
                                     "<item><nick>LeafShop小店</nick><num_iid>5300000001</num_iid></item>"
                                     "<item><nick>青竹小铺</nick><num_iid>5200000001</num_iid></item>"
                                     "</items></items_list_get_response>")));

    QCOMPARE(
        send(signedParams(customParams(session, u"QZ-T001"_s, u"num_iid"_s))).body,
        QByteArray(xmlHead
                   + QByteArray("<items_custom_get_response><items list=\"true\">"
                                "<item><num_iid>5300000001</num_iid></item></items></items_custom_get_response>")));
}

void TestFakeMarket::testWorkedSignExampleAccepted()
{
    Params params{
        {u"app_key"_s, u"12345678"_s},
        {u"method"_s, u"taobao.item.update.listing"_s},
        {u"timestamp"_s, u"2012-06-29 15:30:00"_s},
        {u"session"_s, u"6100a1b2c3"_s},
        {u"num_iid"_s, u"123"_s},
        {u"num"_s, u"5"_s},
        {u"format"_s, u"xml"_s},
        {u"v"_s, u"2.0"_s},
        {u"sign_method"_s, u"md5"_s},
    };
    QCOMPARE(clientSign(params, testSecret()), u"C54068360990F534AAB3391CB647853C"_s);

    const QByteArray handled = "<item_update_listing_response><item><num_iid>123</num_iid></item>"
                               "</item_update_listing_response>";
    m_market->registerMethod(u"taobao.item.update.listing"_s, [handled](const LoggedRequest&) { return handled; });
    m_market->addSession(u"6100a1b2c3"_s, u"青竹小铺"_s);
    params.insert(u"sign"_s, u"C54068360990F534AAB3391CB647853C"_s);

    const Answer answer = send(params);
    QVERIFY(answer.finished);
    QCOMPARE(answer.body, handled);
    QVERIFY(m_market->requests().constLast().signValid);
}

void TestFakeMarket::testRefusals_data()
{
    QTest::addColumn<QStringList>("changes"); // "name=value", or "name" to leave the parameter out
    QTest::addColumn<bool>("signAfterChange");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("msg");

    QTest::newRow("wrong sign") << QStringList{u"sign=0123456789ABCDEF0123456789ABCDEF"_s} << false << u"25"_s
                                << u"Invalid signature"_s;
    QTest::newRow("value changed after signing")
        << QStringList{u"num_iids=5200000002"_s} << false << u"25"_s << u"Invalid signature"_s;
    QTest::newRow("sign left out") << QStringList{u"sign"_s} << false << u"25"_s << u"Invalid signature"_s;
    QTest::newRow("unknown app key") << QStringList{u"app_key=99999999"_s} << true << u"29"_s << u"Invalid app Key"_s;
    QTest::newRow("app key left out") << QStringList{u"app_key"_s} << true << u"29"_s << u"Invalid app Key"_s;
    QTest::newRow("timestamp with T") << QStringList{u"timestamp=2024-05-01T10:00:00"_s} << true << u"31"_s
                                      << u"Invalid timestamp"_s;
    QTest::newRow("timestamp without seconds")
        << QStringList{u"timestamp=2024-05-01 10:00"_s} << true << u"31"_s << u"Invalid timestamp"_s;
    QTest::newRow("no such day") << QStringList{u"timestamp=2024-02-30 10:00:00"_s} << true << u"31"_s
                                 << u"Invalid timestamp"_s;
    QTest::newRow("bad timestamp checked before sign")
        << QStringList{u"timestamp=yesterday"_s} << false << u"31"_s << u"Invalid timestamp"_s;
    QTest::newRow("version 1.0") << QStringList{u"v=1.0"_s} << true << u"41"_s << u"Invalid arguments"_s;
    QTest::newRow("json format") << QStringList{u"format=json"_s} << true << u"41"_s << u"Invalid arguments"_s;
    QTest::newRow("hmac signing") << QStringList{u"sign_method=hmac"_s} << true << u"41"_s << u"Invalid arguments"_s;
    QTest::newRow("unknown method") << QStringList{u"method=taobao.no.such.method"_s} << true << u"22"_s
                                    << u"Invalid method"_s;
    QTest::newRow("session method without session")
        << QStringList{u"method=taobao.item.update.listing"_s} << true << u"27"_s << u"Invalid session"_s;
    QTest::newRow("session method with unknown session")
        << QStringList{u"method=taobao.item.update.listing"_s, u"session=6100unknown"_s} << true << u"27"_s
        << u"Invalid session"_s;
    QTest::newRow("unknown session sent to a method that needs none")
        << QStringList{u"session=6100unknown"_s} << true << u"27"_s << u"Invalid session"_s;
}

void TestFakeMarket::testRefusals()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, signAfterChange);
    QFETCH(QString, code);
    QFETCH(QString, msg);
    m_market->registerMethod(u"taobao.item.update.listing"_s, [](const LoggedRequest&) { return QByteArray(); });

    Params params = listParams(u"5200000001"_s);
    if (!signAfterChange)
        params = signedParams(params);
    for (const QString& change : changes) {
        const qsizetype equals = change.indexOf(u'=');
        if (equals < 0)
            params.remove(change);
        else
            params.insert(change.left(equals), change.mid(equals + 1));
    }
    if (signAfterChange)
        params = signedParams(params);

    const Answer answer = send(params);
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 200);
    QCOMPARE(errorCode(answer.body), code);
    QVERIFY2(answer.body.contains(QByteArray("<msg>" + msg.toUtf8() + "</msg>")), answer.body.constData());
    if (code == u"41"_s) {
        const QString name = changes.constFirst().section(u'=', 0, 0);
        QVERIFY2(answer.body.contains(QByteArray("<sub_msg>Invalid parameter " + name.toUtf8())),
                 answer.body.constData());
    }
}

void TestFakeMarket::testParametersArriveIntact_data()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("query string") << int(Transport::Query);
    QTest::newRow("form body") << int(Transport::Body);
    QTest::newRow("form body with + for spaces") << int(Transport::BodyWithPlusSpaces);
    QTest::newRow("system parameters in query, the rest in body") << int(Transport::SystemInQuery);
}

void TestFakeMarket::testParametersArriveIntact()
{
    QFETCH(int, transport);
    Params params = listParams(u"5200000001"_s, u"num_iid"_s);
    params.insert(u"remark"_s, u"a&b=c+d%2B 100%\r\n第二行 🙂"_s);
    params = signedParams(params);

    const Answer answer = send(params, Transport(transport));
    QVERIFY(answer.finished);
    QCOMPARE(errorCode(answer.body), QString());
    QVERIFY(answer.body.contains("<num_iid>5200000001</num_iid>"));
    const LoggedRequest logged = m_market->requests().constLast();
    QCOMPARE(logged.params, params);
    QVERIFY(logged.signValid);
}

void TestFakeMarket::testErrorResponseFaultOnCallNumber()
{
    Fault limited;
    limited.kind = Fault::ErrorResponse;
    limited.code = u"7"_s;
    limited.msg = u"App Call Limited"_s;
    limited.subCode = u"accesscontrol.limited-by-app-access-count"_s;
    limited.subMsg = u"This ban will last for 1 more seconds"_s;
    m_market->failCall(u"taobao.items.list.get"_s, 2, limited);

    const QString list = u"5200000001"_s;
    QCOMPARE(errorCode(listAnswer(list)), QString());
    // Calls of other methods do not count towards the list method's call number.
    Params other = listParams(list);
    other.insert(u"method"_s, u"taobao.no.such.method"_s);
    QCOMPARE(errorCode(send(signedParams(other)).body), u"22"_s);
    QCOMPARE(listAnswer(list),
             QByteArray(xmlHead
                        + QByteArray("<error_response><code>7</code><msg>App Call Limited</msg>"
                                     "<sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
                                     "<sub_msg>This ban will last for 1 more seconds</sub_msg></error_response>")));
    QCOMPARE(errorCode(listAnswer(list)), QString());
}

void TestFakeMarket::testFaultsReachClient_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("faultMethod");
    QTest::addColumn<int>("transferTimeoutMs");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("logged");

    const QString list = u"taobao.items.list.get"_s;
    QTest::newRow("HTTP 500") << int(Fault::Http500) << 1 << QString() << 0 << int(QNetworkReply::InternalServerError)
                              << 1;
    QTest::newRow("dropped once, the client's re-send answered")
        << int(Fault::Drop) << 1 << list << 0 << int(QNetworkReply::NoError) << 2;
    QTest::newRow("dropped twice") << int(Fault::Drop) << 2 << list << 0 << int(QNetworkReply::RemoteHostClosedError)
                                   << 2;
    QTest::newRow("stalled past the client's time-out")
        << int(Fault::Stall) << 1 << QString() << 200 << int(QNetworkReply::OperationCanceledError) << 1;
    QTest::newRow("fault for another method")
        << int(Fault::Http500) << 1 << u"taobao.item.update"_s << 0 << int(QNetworkReply::NoError) << 1;
}

void TestFakeMarket::testFaultsReachClient()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QString, faultMethod);
    QFETCH(int, transferTimeoutMs);
    QFETCH(int, error);
    QFETCH(int, logged);
    Fault fault;
    fault.kind = Fault::Kind(kind);
    m_market->setStallMs(5000);
    m_market->failNext(count, fault, faultMethod);

    const Answer answer = send(signedParams(listParams(u"5200000001"_s)), Transport::Body, transferTimeoutMs);
    QVERIFY(answer.finished);
    QCOMPARE(int(answer.error), error);
    QCOMPARE(m_market->requests().size(), logged);
    if (error == QNetworkReply::NoError)
        QVERIFY(answer.body.contains("<num_iid>5200000001</num_iid>"));

    // Whatever the fault, it is used up and the gateway answers normally afterwards.
    QVERIFY(listAnswer(u"5200000001"_s).contains("<num_iid>5200000001</num_iid>"));
}

void TestFakeMarket::testRequestLog()
{
    QSignalSpy received(m_market.get(), &FakeMarket::requestReceived);
    const Params good = signedParams(listParams(u"5200000001"_s));
    QVERIFY(send(good).finished);
    Params badSign = good;
    badSign.insert(u"sign"_s, u"00000000000000000000000000000000"_s);
    QVERIFY(send(badSign, Transport::Query).finished);

    const QList<LoggedRequest> log = m_market->requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).path, u"/router/rest"_s);
    QCOMPARE(log.at(0).httpMethod, u"POST"_s);
    QCOMPARE(log.at(0).method, u"taobao.items.list.get"_s);
    QCOMPARE(log.at(0).params, good);
    QCOMPARE(log.at(0).body, formEncode(good));
    QVERIFY(log.at(0).signValid);
    QCOMPARE(log.at(1).httpMethod, u"GET"_s);
    QCOMPARE(log.at(1).params, badSign);
    QVERIFY(!log.at(1).signValid);
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(1).at(0).value<LoggedRequest>().params, badSign);

    // Clearing the log restarts the call numbers faults are scheduled by.
    m_market->clearLog();
    QVERIFY(m_market->requests().isEmpty());
    Fault fault;
    fault.kind = Fault::Http500;
    m_market->failCall(u"taobao.items.list.get"_s, 1, fault);
    QCOMPARE(int(send(good).error), int(QNetworkReply::InternalServerError));
}

void TestFakeMarket::testLoadCatalogueReplacesSample()
{
    QVERIFY(listAnswer(u"5200000001"_s).contains("<num_iid>5200000001</num_iid>"));

    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(fixtureJson);
    file.close();
    QString error;
    QVERIFY2(m_market->loadCatalogue(file.fileName(), &error), qPrintable(error));

    QCOMPARE(listAnswer(u"5200000001,101"_s, u"num_iid"_s),
             QByteArray(xmlHead
                        + QByteArray("<items_list_get_response><items list=\"true\"><item><num_iid>101</num_iid></item>"
                                     "</items></items_list_get_response>")));
    // The catalogue's own app is known now, and the built-in test app still is.
    Params fixtureApp = listParams(u"101"_s, u"num_iid"_s);
    fixtureApp.insert(u"app_key"_s, u"87654321"_s);
    QVERIFY(send(signedParams(fixtureApp, u"fixture-secret"_s)).body.contains("<num_iid>101</num_iid>"));
}

void TestFakeMarket::testBadCatalogueKeepsCurrent_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("where");

    const QByteArray shop = R"({ "shops": [ { "nick": "店", "items": [ )";
    const QByteArray end = " ] } ] }";
    QTest::newRow("not JSON") << QByteArray("{ \"shops\": [") << u"JSON"_s;
    QTest::newRow("price as a number") << shop + R"({ "num_iid": 1, "title": "a", "price": 12.5 })" + end
                                       << u"shops[0].items[0]: price"_s;
    QTest::newRow("num_iid used twice") << shop
            + R"({ "num_iid": 1, "title": "a", "price": "1.00" }, { "num_iid": 1, "title": "b", "price": "2.00" })"
            + end << u"shops[0].items[1]: num_iid"_s;
    QTest::newRow("unknown listing state")
        << shop + R"({ "num_iid": 1, "title": "a", "price": "1.00", "approve_status": "sold" })" + end
        << u"shops[0].items[0]: approve_status"_s;
    QTest::newRow("SKU without properties")
        << shop + R"({ "num_iid": 1, "title": "a", "price": "1.00", "skus": [ { "sku_id": 7 } ] })" + end
        << u"shops[0].items[0].skus[0]: properties"_s;
}

void TestFakeMarket::testBadCatalogueKeepsCurrent()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, where);
    QString error;
    QVERIFY(!m_market->loadCatalogueJson(json, &error));
    QVERIFY2(error.contains(where), qPrintable(error));
    QVERIFY(m_market->catalogue().findItem(5200000001));
}

void TestFakeMarket::testRawHttp_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("statusLine");

    const QByteArray body = formEncode(signedParams(listParams(u"5200000002"_s, u"title"_s)));
    const QByteArray head = "POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n";
    QTest::newRow("head and body in pieces")
        << QByteArrayList{head.left(20), head.mid(20) + body.left(30), body.mid(30)} << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("unknown path") << QByteArrayList{"GET /no/such/page HTTP/1.1\r\nHost: x\r\n\r\n"}
                                  << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("chunked upload")
        << QByteArrayList{"POST /router/rest HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}
        << QByteArray("HTTP/1.1 501 Not Implemented");
}

void TestFakeMarket::testRawHttp()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, statusLine);
    QTcpSocket socket;
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, m_market->port());
    QVERIFY(socket.waitForConnected(10000));
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        QVERIFY(socket.waitForBytesWritten(10000));
        QTest::qWait(20); // lets the server read each piece on its own
    }
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    const QByteArray response = socket.readAll();

    const qsizetype headEnd = response.indexOf("\r\n\r\n");
    QVERIFY2(headEnd > 0, response.constData());
    QByteArrayList head;
    for (const QByteArray& line : response.left(headEnd).split('\n'))
        head << line.trimmed();
    const QByteArray body = response.mid(headEnd + 4);
    QCOMPARE(head.at(0), statusLine);
    QVERIFY(head.contains("Connection: close"));
    QVERIFY(head.contains("Content-Length: " + QByteArray::number(body.size())));
    if (statusLine.endsWith("200 OK")) {
        QVERIFY(head.contains("Content-Type: text/xml;charset=UTF-8"));
        QVERIFY(body.contains("&quot;晨雾&quot; 咖啡&amp;茶两用"));
    }
}

QTEST_GUILESS_MAIN(TestFakeMarket)
#include "tst_fakemarket.moc"
