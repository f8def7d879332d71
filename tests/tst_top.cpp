#include "common/TTBAPP.h"
#include "top/AnswerText.h"
#include "top/ErrorAnswer.h"
#include "top/FlattenXml.h"
#include "top/TopMethods.h"
#include "top/TopRequest.h"
#include "top/TopText.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
TTBAPP testApp(const QString& session = QString())
{
    TTBAPP app;
    app.AppKey = u"12345678"_s;
    app.AppSecret = u"0123456789abcdef0123456789abcdef"_s;
    app.SessionKey = session;
    return app;
}

const QDateTime When(QDate(2012, 6, 29), QTime(15, 30, 0));

QStringList names(const TopEntries& entries)
{
    QStringList list;
    for (const TopEntry& e : entries)
        list << e.name;
    return list;
}

// The form body read back the way a gateway reads it.
QString bodyValue(const QByteArray& body, const QString& name)
{
    const QUrlQuery query(QString::fromUtf8(body));
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

const QString Hyphens = QString(54, u'-');
} // namespace

class TestTop : public QObject
{
    Q_OBJECT

private slots:
    void testKnownSign();
    void testSessionEntry_data();
    void testSessionEntry();
    void testChineseValueSignsItsUtf8();
    void testBodyCarriesAwkwardValuesIntact();
    void testSameSecondSameTimestamp();
    void testFlattenItemWithTwoSkus();
    void testFlattenDetails_data();
    void testFlattenDetails();
    void testMalformedAnswerThrows();
    void testAnswerCharsets_data();
    void testAnswerCharsets();
    void testItemBlocks();
    void testTextBetween_data();
    void testTextBetween();
    void testSplitAndCount();
    void testIsDecimalText_data();
    void testIsDecimalText();
    void testRoundedPercent_data();
    void testRoundedPercent();
    void testErrorAnswers_data();
    void testErrorAnswers();
    void testErrorAnswerReason();
};

void TestTop::testKnownSign()
{
    const TopRequest request
        = TopSigner::build(testApp(u"6100a1b2c3"_s), When, TopMethods::taobao_item_update_listing(u"123"_s, u"5"_s));
    QCOMPARE(request.sign, u"C54068360990F534AAB3391CB647853C"_s);
    QCOMPARE(names(request.entries),
             (QStringList{u"app_key"_s, u"format"_s, u"method"_s, u"num"_s, u"num_iid"_s, u"session"_s,
                          u"sign_method"_s, u"timestamp"_s, u"v"_s}));
    QCOMPARE(request.bodyText,
             u"app_key=12345678&format=xml&method=taobao.item.update.listing&num=5&num_iid=123&session=6100a1b2c3"
             u"&sign_method=md5&timestamp=2012-06-29 15:30:00&v=2.0&sign=C54068360990F534AAB3391CB647853C"_s);
    QVERIFY(
        request.body.startsWith("app_key=12345678&format=xml&method=taobao.item.update.listing&num=5&num_iid=123&"));
    QCOMPARE(bodyValue(request.body, u"timestamp"_s), u"2012-06-29 15:30:00"_s);
}

void TestTop::testSessionEntry_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<bool>("sent");
    QTest::newRow("always, before login: sent empty") << int(SessionUse::Always) << QString() << true;
    QTest::newRow("when held, none held") << int(SessionUse::WhenNotEmpty) << QString() << false;
    QTest::newRow("when held, held") << int(SessionUse::WhenNotEmpty) << u"6100x"_s << true;
    QTest::newRow("never, held") << int(SessionUse::Never) << u"6100x"_s << false;
}

void TestTop::testSessionEntry()
{
    QFETCH(int, rule);
    QFETCH(QString, sessionKey);
    QFETCH(bool, sent);
    const TopCall call{u"taobao.items.list.get"_s, SessionUse(rule), {{u"num_iids"_s, u"1"_s}}};
    const TopRequest request = TopSigner::build(testApp(sessionKey), When, call);
    QCOMPARE(names(request.entries).contains(u"session"_s), sent);
    if (sent) {
        QVERIFY(request.bodyText.contains(u"&session="_s + sessionKey + u'&'));
        QVERIFY(QUrlQuery(QString::fromUtf8(request.body)).hasQueryItem(u"session"_s));
    }
}

void TestTop::testChineseValueSignsItsUtf8()
{
    const TopRequest request
        = TopSigner::build(testApp(), When, TopMethods::taobao_items_inventory_get(u"连衣裙 红"_s, 1, 200));
    QString signedText = u"0123456789abcdef0123456789abcdef"_s;
    for (const TopEntry& e : request.entries)
        signedText += e.name + e.value;
    signedText += u"0123456789abcdef0123456789abcdef"_s;
    const QByteArray expected
        = QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    QCOMPARE(request.sign.toLatin1(), expected);
    QVERIFY(signedText.contains(u"q连衣裙 红"_s));
    QCOMPARE(bodyValue(request.body, u"q"_s), u"连衣裙 红"_s);
}

void TestTop::testBodyCarriesAwkwardValuesIntact()
{
    const QString code = u"A&b=c+d%25 e\r\nf"_s;
    const TopRequest request = TopSigner::build(testApp(u"s"_s), When, TopMethods::taobao_items_custom_get(code));
    QCOMPARE(bodyValue(request.body, u"outer_id"_s), code);
    QCOMPARE(bodyValue(request.body, u"sign"_s), request.sign);
    // The sign covers the value as it is, not its encoded form.
    QVERIFY(request.entries.contains(TopEntry{u"outer_id"_s, code}));
    QVERIFY(!request.body.contains('\n'));
    QCOMPARE(request.body.count('&'), request.entries.size());
}

void TestTop::testSameSecondSameTimestamp()
{
    const TopRequest first
        = TopSigner::build(testApp(), When, TopMethods::taobao_items_list_get(u"1"_s, SessionUse::Never));
    const TopRequest second
        = TopSigner::build(testApp(), When.addMSecs(900), TopMethods::taobao_items_list_get(u"2"_s, SessionUse::Never));
    QCOMPARE(bodyValue(first.body, u"timestamp"_s), bodyValue(second.body, u"timestamp"_s));
    QVERIFY(first.sign != second.sign);
}

void TestTop::testFlattenItemWithTwoSkus()
{
    const QString xml
        = u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_list_get_response><items list=\"true\"><item>"
          u"<approve_status>onsale</approve_status><is_fenxiao>0</is_fenxiao><nick>小店</nick><num>12</num>"
          u"<num_iid>5200000001</num_iid><outer_id>A01</outer_id><price>99.00</price>"
          u"<property_alias>1627207:28320:深红</property_alias><props_name>13021751:30412:货号:H88</props_name>"
          u"<skus "
          u"list=\"true\"><sku><outer_id>A01-R</outer_id><price>99.00</price><properties>1627207:28320</properties>"
          u"<properties_name>1627207:28320:颜色分类:红色</properties_name><quantity>5</quantity><sku_id>1001</sku_id></"
          u"sku>"
          u"<sku><outer_id>A01-B</outer_id><price>98.50</price><properties>1627207:28341</properties>"
          u"<properties_name>1627207:28341:颜色分类:黑色</properties_name><quantity>7</quantity><sku_id>1002</sku_id></"
          u"sku>"
          u"</skus><title>连衣裙 &amp; 外套</title></item></items></items_list_get_response>"_s;
    const QStringList expected = {
        u"item"_s + Hyphens,
        u"<approve_status>=onsale"_s,
        u"<is_fenxiao>=0"_s,
        u"<nick>=小店"_s,
        u"<num>=12"_s,
        u"<num_iid>=5200000001"_s,
        u"<outer_id>=A01"_s,
        u"<price>=99.00"_s,
        u"<property_alias>=1627207:28320:深红"_s,
        u"<props_name>=13021751:30412:货号:H88"_s,
        u"sku"_s + Hyphens,
        u"<outer_id>=A01-R"_s,
        u"<price>=99.00"_s,
        u"<properties>=1627207:28320"_s,
        u"<properties_name>=1627207:28320:颜色分类:红色"_s,
        u"<quantity>=5"_s,
        u"<sku_id>=1001"_s,
        u"sku"_s + Hyphens,
        u"<outer_id>=A01-B"_s,
        u"<price>=98.50"_s,
        u"<properties>=1627207:28341"_s,
        u"<properties_name>=1627207:28341:颜色分类:黑色"_s,
        u"<quantity>=7"_s,
        u"<sku_id>=1002"_s,
        u"<title>=连衣裙 & 外套"_s,
    };
    const QStringList lines = FlattenXml::FlattenXml(xml);
    QCOMPARE(lines, expected);

    // Field lookup stays inside its part: the item's outer_id and price never come from a SKU and the
    // other way round.
    const QList<FlattenXml::ItemBlock> blocks = FlattenXml::readItemBlocks(lines);
    QCOMPARE(blocks.size(), 1);
    const FlattenXml::ItemBlock& block = blocks.first();
    QCOMPARE(block.skuParts().size(), 2);
    QCOMPARE(FlattenXml::fieldValue(block.itemPart(), u"outer_id"_s), u"A01"_s);
    QCOMPARE(FlattenXml::fieldValue(block.itemPart(), u"num"_s), u"12"_s);
    QCOMPARE(FlattenXml::fieldValue(block.itemPart(), u"quantity"_s), QString());
    QCOMPARE(FlattenXml::fieldValue(block.skuParts().at(0), u"outer_id"_s), u"A01-R"_s);
    QCOMPARE(FlattenXml::fieldValue(block.skuParts().at(1), u"price"_s), u"98.50"_s);
    QCOMPARE(FlattenXml::fieldValue(block.skuParts().at(0), u"title"_s), QString());
    QCOMPARE(FlattenXml::fieldValue(block.lastPart(), u"title"_s), u"连衣裙 & 外套"_s);
}

void TestTop::testFlattenDetails_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no items") << u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_list_get_response/>"_s
                              << QStringList();
    QTest::newRow("other root writes a line")
        << u"<items_custom_get_response><items list=\"true\"><item><num>3</num></item></items>"
           u"</items_custom_get_response>"_s
        << QStringList{u"<items_custom_get_response>="_s, u"item"_s + Hyphens, u"<num>=3"_s};
    QTest::newRow("attributes are visited as nodes")
        << u"<error_response code=\"7\"><msg>App Call Limited</msg></error_response>"_s
        << QStringList{u"<error_response>="_s, u"<code>=7"_s, u"<msg>=App Call Limited"_s};
    QTest::newRow("entities and empty values")
        << u"<r><title>&lt;b&gt; &quot;A&quot; &#x4E2D;</title><outer_id/></r>"_s
        << QStringList{u"<r>="_s, u"<title><b> \"A\" 中"_s.replace(u"<title>"_s, u"<title>="_s), u"<outer_id>="_s};
    QTest::newRow("layout white space is no value") << u"<r>\n  <a>1</a>\n</r>"_s << QStringList{u"<r>="_s, u"<a>=1"_s};
}

void TestTop::testFlattenDetails()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, lines);
    QCOMPARE(FlattenXml::FlattenXml(xml), lines);
}

void TestTop::testMalformedAnswerThrows()
{
    bool thrown = false;
    try {
        FlattenXml::FlattenXml(u"<items_list_get_response><items><item><num>1</item>"_s);
    } catch (const FlattenXml::XmlError& e) {
        thrown = !e.message.isEmpty();
    }
    QVERIFY(thrown);
}

void TestTop::testAnswerCharsets_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("UTF-8 when none is declared")
        << QByteArray("<r>\xE6\xB7\x98</r>") << u"text/xml"_s << u"<r>淘</r>"_s << QString();
    QTest::newRow("GBK in the header") << QByteArray("<r>\xCC\xD4\xB1\xA6</r>") << u"text/xml;charset=GBK"_s
                                       << u"<r>淘宝</r>"_s << QString();
    // GBK's own 丂 is no GB2312 character: such answers read as browsers read them.
    QTest::newRow("GB2312 read as GBK") << QByteArray("<r>\x81\x40</r>") << u"text/xml; charset=gb2312"_s
                                        << u"<r>丂</r>"_s << QString();
    QTest::newRow("GB18030 in the declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GB18030\"?><r>\x94\x39\xFC\x36</r>") << QString()
        << u"<?xml version=\"1.0\" encoding=\"GB18030\"?><r>\U0001F600</r>"_s << QString();
    QTest::newRow("a byte GBK lacks") << QByteArray("<r>\xC4\xE3\xFF</r>") << u"text/xml;charset=GBK"_s << QString()
                                      << u"应答含有不属于 GBK 编码的字节"_s;
    QTest::newRow("an unknown charset") << QByteArray("<r/>") << u"text/xml;charset=x-none"_s << QString()
                                        << u"未知的字符编码 x-none"_s;
}

// GBK and GB18030 answers read through the GBK seam, on a Qt without ICU too.
void TestTop::testAnswerCharsets()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, contentType);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString reported;
    const std::optional<QString> read = AnswerText::decode(body, contentType, &reported);
    QCOMPARE(read.has_value(), error.isEmpty());
    QCOMPARE(read.value_or(QString()), text);
    QCOMPARE(reported, error);
}

void TestTop::testItemBlocks()
{
    // An item without SKUs is one part that holds its title; a title quoting a field marker does not
    // pass for that field, and its line break cannot start a line of its own.
    const QStringList lines
        = FlattenXml::FlattenXml(u"<items_list_get_response><items list=\"true\">"
                                 u"<item><num>4</num><price>10</price><title>x\n&lt;num&gt;=99</title></item>"
                                 u"<item><num>0</num><title>B</title></item></items></items_list_get_response>"_s);
    const QList<FlattenXml::ItemBlock> blocks = FlattenXml::readItemBlocks(lines);
    QCOMPARE(blocks.size(), 2);
    QVERIFY(!blocks.at(0).hasSkus());
    QCOMPARE(FlattenXml::fieldValue(blocks.at(0).itemPart(), u"num"_s), u"4"_s);
    QCOMPARE(FlattenXml::fieldValue(blocks.at(0).lastPart(), u"title"_s), u"x<num>=99"_s);
    QCOMPARE(FlattenXml::fieldValue(blocks.at(1).itemPart(), u"title"_s), u"B"_s);
    QCOMPARE(FlattenXml::joinLines({u"a"_s, u"b"_s}), u"a\r\nb\r\n"_s);
}

void TestTop::testTextBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("result");
    QTest::newRow("found") << u"a<msg>hi</msg>b"_s << u"<msg>"_s << u"</msg>"_s << u"hi"_s;
    QTest::newRow("first occurrences") << u"[1][2]"_s << u"["_s << u"]"_s << u"1"_s;
    QTest::newRow("close only before open") << u"x;货号:A"_s << u"货号:"_s << u";"_s << QString();
    QTest::newRow("no open") << u"abc"_s << u"<"_s << u">"_s << QString();
    QTest::newRow("nothing between") << u"<>"_s << u"<"_s << u">"_s << QString();
    QTest::newRow("article number") << u"1:2:品牌:X;3:4:货号:H-1;"_s << u"货号:"_s << u";"_s << u"H-1"_s;
}

void TestTop::testTextBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, result);
    QCOMPARE(TopText::TextBetween(text, open, close), result);
}

void TestTop::testSplitAndCount()
{
    QCOMPARE(TopText::SplitList(u"a,b,,c"_s, u","_s), (QStringList{u"a"_s, u"b"_s, QString(), u"c"_s}));
    QCOMPARE(TopText::SplitText(u"a,b,c"_s, u","_s, 1), (QStringList{u"a"_s, u"b,c"_s}));
    QCOMPARE(TopText::SplitList(u"abc"_s, u","_s), QStringList{u"abc"_s});
    QCOMPARE(TopText::SplitList(u""_s, u","_s), QStringList{QString()});
    QCOMPARE(TopText::CountText(u":"_s, u"1:2:颜色:红"_s), 3);
    QCOMPARE(TopText::CountText(u"aa"_s, u"aaaa"_s), 2);
    QCOMPARE(TopText::NthCharPos(2, u':', u"1:2:颜色:红"_s), 4);
    QCOMPARE(TopText::NthCharPos(4, u':', u"1:2:颜色:红"_s), 0);
}

void TestTop::testIsDecimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimal");
    QTest::newRow("0.5") << u"0.5"_s << true;
    QTest::newRow("10.5") << u"10.5"_s << true;
    QTest::newRow("100.5") << u"100.5"_s << true;
    QTest::newRow("whole") << u"12"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading dot") << u".5"_s << false;
    QTest::newRow("trailing dot") << u"5."_s << false;
    QTest::newRow("two dots") << u"1.2.3"_s << false;
    QTest::newRow("sign") << u"-3"_s << false;
    QTest::newRow("blank") << u" 1"_s << false;
    QTest::newRow("exponent") << u"1e5"_s << false;
    QTest::newRow("wide digit") << u"１２"_s << false;
}

void TestTop::testIsDecimalText()
{
    QFETCH(QString, text);
    QFETCH(bool, decimal);
    QCOMPARE(TopText::IsDecimalText(text), decimal);
}

void TestTop::testRoundedPercent_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("1/3") << 1 << 3 << 33;
    QTest::newRow("2/3") << 2 << 3 << 67;
    QTest::newRow("1/8 half to even down") << 1 << 8 << 12;
    QTest::newRow("3/8 half to even up") << 3 << 8 << 38;
    QTest::newRow("1/200 half to even down") << 1 << 200 << 0;
    QTest::newRow("none") << 0 << 1 << 0;
}

void TestTop::testRoundedPercent()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(TopText::roundedPercent(done, total), percent);
}

void TestTop::testErrorAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("subCode");
    QTest::addColumn<QString>("subMsg");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seconds"); // the ban's, for a call limit

    const int limit = int(ErrorAnswer::Kind::CallLimit);
    const int unknown = int(ErrorAnswer::Kind::MayHaveApplied);
    const int refusal = int(ErrorAnswer::Kind::Refusal);
    const QString appLimit = u"accesscontrol.limited-by-app-access-count"_s;
    QTest::newRow("a daily quota, in the gateway's English")
        << u"7"_s << u"App Call Limited"_s << appLimit << u"This ban will last for 31062 more seconds"_s << limit
        << 31062;
    QTest::newRow("code 7 with no text") << u"7"_s << QString() << QString() << QString() << limit << 60;
    QTest::newRow("user call limit") << u"4"_s << u"User Call Limited"_s << QString() << QString() << limit << 60;
    QTest::newRow("session call limit") << u"5"_s << u"Session Call Limited"_s << QString()
                                        << u"ban will last for 5 seconds"_s << limit << 5;
    QTest::newRow("partner call limit") << u"6"_s << u"Partner Call Limited"_s << QString() << QString() << limit << 60;
    QTest::newRow("call frequency, the length in minutes")
        << u"8"_s << u"App Call Exceeds Limited Frequency"_s << QString() << u"Retry in 2 minutes"_s << limit << 120;
    QTest::newRow("Chinese seconds") << u"7"_s << u"应用调用次数超限"_s << appLimit
                                     << u"该应用调用次数超限,禁止访问将持续120秒"_s << limit << 120;
    QTest::newRow("Chinese hours") << u"7"_s << u"应用调用次数超限"_s << appLimit << u"此限制将在 1 小时后解除"_s
                                   << limit << 3600;
    QTest::newRow("the longest length named")
        << u"7"_s << QString() << appLimit << u"1秒内调用超过40次,请于30秒后再试"_s << limit << 30;
    QTest::newRow("a count is no length") << u"7"_s << QString() << appLimit << u"今日调用超过5000次"_s << limit << 60;
    QTest::newRow("a word that starts like a unit")
        << u"7"_s << QString() << appLimit << u"at least 5 minimum calls"_s << limit << 60;
    QTest::newRow("beyond any number") << u"7"_s << QString() << appLimit
                                       << u"This ban will last for 99999999999999999999 more seconds"_s << limit
                                       << ErrorAnswer::LongestBanSeconds;
    QTest::newRow("an access control sub code under another code")
        << u"15"_s << u"Remote service error"_s << u"accesscontrol.limited-by-api-access-count"_s
        << u"This ban will last for 2 more seconds"_s << limit << 2;
    QTest::newRow("a limit before an isp sub code")
        << u"7"_s << QString() << u"isp.call-limited"_s << QString() << limit << 60;
    QTest::newRow("service unavailable") << u" 10 "_s << u"Service Currently Unavailable"_s << QString() << QString()
                                         << unknown << 0;
    QTest::newRow("a remote connection time-out")
        << u"15"_s << u"Remote service error"_s << u"isp.top-remote-connection-timeout"_s << u"连接超时"_s << unknown
        << 0;
    QTest::newRow("any isp sub code") << u"15"_s << u"Remote service error"_s << u"isp.remote-service-error"_s
                                      << QString() << unknown << 0;
    QTest::newRow("an isv sub code is refused")
        << u"15"_s << u"Remote service error"_s << u"isv.item-is-delete"_s << QString() << refusal << 0;
    QTest::newRow("an isv call limit is the shop's refusal")
        << u"15"_s << u"Remote service error"_s << u"isv.call-limited"_s << u"调用太频繁,请 30 秒后再试"_s << refusal
        << 0;
    QTest::newRow("code 15 without a sub code")
        << u"15"_s << u"Remote service error"_s << QString() << QString() << refusal << 0;
    QTest::newRow("invalid session") << u"27"_s << u"Invalid session"_s << QString() << QString() << refusal << 0;
    QTest::newRow("code 70 is not 7") << u"70"_s << QString() << QString() << QString() << refusal << 0;
    QTest::newRow("code 100 is not 10") << u"100"_s << QString() << QString() << QString() << refusal << 0;
}

void TestTop::testErrorAnswers()
{
    QFETCH(QString, code);
    QFETCH(QString, msg);
    QFETCH(QString, subCode);
    QFETCH(QString, subMsg);
    QFETCH(int, kind);
    QFETCH(int, seconds);
    const ErrorAnswer answer = ErrorAnswer::of(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>"_s
                                               + code + u"</code><msg>"_s + msg + u"</msg><sub_code>"_s + subCode
                                               + u"</sub_code><sub_msg>"_s + subMsg + u"</sub_msg></error_response>"_s);
    QCOMPARE(int(answer.kind()), kind);
    QCOMPARE(answer.kind() == ErrorAnswer::Kind::CallLimit ? answer.banSeconds() : 0, seconds);
}

void TestTop::testErrorAnswerReason()
{
    QCOMPARE(ErrorAnswer::of(u"<error_response><code>15</code><msg>Remote service error</msg><sub_code>isv.x"
                             u"</sub_code><sub_msg>不可修改</sub_msg></error_response>"_s)
                 .reason(),
             u"Remote service error,isv.x,不可修改"_s);
    // An answer with nothing but its code is named by it.
    const ErrorAnswer bare = ErrorAnswer::of(u"<error_response><code>10</code></error_response>"_s);
    QCOMPARE(bare.reason(), u"错误代码 10,,"_s);
    QCOMPARE(bare.kind(), ErrorAnswer::Kind::MayHaveApplied);
    QCOMPARE(ErrorAnswer(u"7"_s, QString(), QString(), QString()).reason(), u"错误代码 7,,"_s);
}

QTEST_GUILESS_MAIN(TestTop)
#include "tst_top.moc"
