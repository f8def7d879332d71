#include "ChangesLog.h"
#include "FakeMarket.h"
#include "WebhookLog.h"

#include "common/Gbk.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using fakemarket::Catalogue;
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

// A signed call of a method that works on the session's shop, with the method's own parameters.
Params shopParams(const QString& method, const QString& session, const Params& own)
{
    Params params{
        {u"method"_s, method},   {u"app_key"_s, u"12345678"_s}, {u"timestamp"_s, u"2024-05-01 10:00:00"_s},
        {u"v"_s, u"2.0"_s},      {u"format"_s, u"xml"_s},       {u"sign_method"_s, u"md5"_s},
        {u"session"_s, session},
    };
    params.insert(own);
    return signedParams(params);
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

// A shop whose stock and prices the tests change, beside another shop's item it must not reach.
const char* const stockJson = R"json({
    "shops": [
        { "nick": "本店", "items": [
            { "num_iid": 401, "title": "a", "approve_status": "instock", "price": "10.00",
              "skus": [ { "sku_id": 9401, "properties": "1:1", "quantity": 3, "price": "10.00" },
                        { "sku_id": 9402, "properties": "1:2", "quantity": 1, "price": "12.00" } ] },
            { "num_iid": 402, "title": "b", "num": 5, "price": "8.00" } ] },
        { "nick": "别家", "items": [ { "num_iid": 501, "title": "c", "num": 7, "price": "3.00" } ] }
    ],
    "sessions": [ { "session": "6100own", "nick": "本店", "short_authorization": true } ]
})json";

// The own shop's warehouse: an item listed before and in the shop window, one never listed and sold out, and
// one on sale; another shop's warehouse item.
const char* const warehouseJson = R"json({
    "shops": [
        { "nick": "本店", "items": [
            { "num_iid": 401, "title": "竹编杯垫 Coaster", "outer_id": "K1", "approve_status": "instock",
              "num": 18, "price": "19.90", "seller_cids": ",12,", "list_time": "2024-03-13 20:00:00",
              "delist_time": "2024-03-20 20:00:00", "has_showcase": true },
            { "num_iid": 402, "title": "棉麻桌布", "approve_status": "instock", "price": "45.00", "valid_thru": 14 },
            { "num_iid": 403, "title": "杯垫 在售", "num": 3, "price": "9.00" } ] },
        { "nick": "别家", "items": [
            { "num_iid": 501, "title": "别家杯垫", "approve_status": "instock", "price": "3.00" } ] }
    ],
    "sessions": [ { "session": "6100own", "nick": "本店" }, { "session": "6100other", "nick": "别家" } ]
})json";

// Stock at zero and one, where a drift that forgets the floor goes negative; 本店 is the account's own shop.
const char* const driftJson = R"json({
    "shops": [
        { "nick": "本店", "items": [ { "num_iid": 601, "title": "own", "num": 1, "price": "1.00" } ] },
        { "nick": "源店", "items": [
            { "num_iid": 701, "title": "a", "price": "1.00",
              "skus": [ { "sku_id": 9701, "properties": "1:1", "quantity": 0 },
                        { "sku_id": 9702, "properties": "1:2", "quantity": 1 } ] },
            { "num_iid": 702, "title": "b", "num": 0, "price": "1.00" } ] },
        { "nick": "另一家", "items": [ { "num_iid": 801, "title": "c", "num": 2, "price": "1.00" } ] }
    ],
    "accounts": [ { "user_name": "own", "password": "pw", "nick": "本店" } ]
})json";

const char* const xmlHead = R"(<?xml version="1.0" encoding="utf-8" ?>)";

// A whole answer after the XML declaration: "*" stands for any text of one element, "{time}" for a
// yyyy-MM-dd HH:mm:ss time.
QRegularExpression answerShape(const QString& pattern)
{
    QString regex = QRegularExpression::escape(pattern);
    regex.replace(u"\\*"_s, u"[^<]+"_s);
    regex.replace(u"\\{time\\}"_s, u"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"_s);
    return QRegularExpression(u'^' + QRegularExpression::escape(QString::fromLatin1(xmlHead)) + regex + u'$');
}

QString refusal(const QString& code, const QString& msg, const QString& subCode, const QString& subMsg = u"*"_s)
{
    return u"<error_response><code>"_s + code + u"</code><msg>"_s + msg + u"</msg><sub_code>"_s + subCode
        + u"</sub_code><sub_msg>"_s + subMsg + u"</sub_msg></error_response>"_s;
}

// Each shop's stock, shops apart by " | ": "601:1 | 701:1(0 1) 702:0", an item's num with its SKU quantities.
QString stockOf(const Catalogue& catalogue)
{
    QStringList shops;
    for (const fakemarket::Shop& shop : catalogue.shops()) {
        QStringList items;
        for (const fakemarket::Item& item : shop.items) {
            QStringList skus;
            for (const fakemarket::Sku& sku : item.skus)
                skus << QString::number(sku.quantity);
            items << QString::number(item.numIid) + u':' + QString::number(item.num)
                    + (skus.isEmpty() ? QString() : u'(' + skus.join(u' ') + u')');
        }
        shops << items.join(u' ');
    }
    return shops.join(u" | "_s);
}

// No stock below zero, and every item with SKUs has their quantities added up as its num.
bool stockSound(const Catalogue& catalogue)
{
    for (const fakemarket::Shop& shop : catalogue.shops()) {
        for (const fakemarket::Item& item : shop.items) {
            int total = 0;
            for (const fakemarket::Sku& sku : item.skus) {
                if (sku.quantity < 0)
                    return false;
                total += sku.quantity;
            }
            if (item.num < 0 || (!item.skus.isEmpty() && item.num != total))
                return false;
        }
    }
    return true;
}

// Every stock of the catalogue in order: the items' nums and their SKU quantities.
QList<int> quantities(const Catalogue& catalogue)
{
    QList<int> all;
    for (const fakemarket::Shop& shop : catalogue.shops()) {
        for (const fakemarket::Item& item : shop.items) {
            all << item.num;
            for (const fakemarket::Sku& sku : item.skus)
                all << sku.quantity;
        }
    }
    return all;
}

qint64 storefrontId(int layout, int k)
{
    return 100000LL * (layout + 1) + k;
}

// Shops s0 to s3, one per storefront layout, each with 45 items on sale (storefrontId(layout, 1..45)) and two
// warehouse items among them. Titles 1, 6, 11 … 41 hold "纯棉 T恤" (some with a lower-case t), as do the
// warehouse items'; titles 2, 7 … hold the near miss "纯棉 T 恤衫".
QByteArray storefrontJson()
{
    QJsonArray shops;
    for (int layout = 0; layout < 4; ++layout) {
        QJsonArray items;
        for (int k = 1; k <= 45; ++k) {
            QString title = u"马克杯 %1"_s.arg(k);
            if (k % 5 == 1)
                title = (k % 10 == 1 ? u"纯棉 T恤 %1"_s : u"纯棉 t恤 男款 %1"_s).arg(k);
            else if (k % 5 == 2)
                title = u"纯棉 T 恤衫 %1"_s.arg(k);
            items.append(
                QJsonObject{{u"num_iid"_s, storefrontId(layout, k)}, {u"title"_s, title}, {u"price"_s, u"9.90"_s}});
            if (k == 10 || k == 30)
                items.append(QJsonObject{{u"num_iid"_s, storefrontId(layout, 900 + k)},
                                         {u"title"_s, u"纯棉 T恤 仓库"_s},
                                         {u"approve_status"_s, u"instock"_s},
                                         {u"price"_s, u"9.90"_s}});
        }
        const QJsonObject storefront{{u"path"_s, u"s%1"_s.arg(layout)}, {u"layout"_s, layout}};
        shops.append(
            QJsonObject{{u"nick"_s, u"店%1"_s.arg(layout)}, {u"storefront"_s, storefront}, {u"items"_s, items}});
    }
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}}).toJson();
}

// A search page as the program reads it: the count (and on new-style pages the page info) after the layout's
// start marker, then the ids of the item links up to its end marker.
struct SearchPage
{
    int count = -1;
    QString pageInfo; // "P/C"; new-style layouts only
    QList<qint64> ids;
    qsizetype anchors = -1; // anchors of the item links' kinds anywhere in the page
};

SearchPage readSearchPage(const QByteArray& body, int layout, const QString& baseUrl)
{
    const QString html = Gbk::decode(body);
    const bool oldStyle = layout == 1;
    SearchPage page;
    const qsizetype from = html.indexOf(oldStyle ? u"<span>显示：</span>"_s : u"展开或者收缩"_s);
    const qsizetype to = from < 0
        ? -1
        : html.indexOf(oldStyle ? u"<div class=\"page-bottom\">"_s : u"<form id=\"J_Pagination\""_s, from);
    if (to < 0)
        return page;
    const QString section = html.mid(from, to - from);

    const QRegularExpressionMatch count
        = QRegularExpression(oldStyle ? u"\\(共 (\\d+) 个宝贝\\)"_s : u"共搜索到<span>(\\d+)</span>个符合条件的商品"_s)
              .match(section);
    if (!count.hasMatch())
        return page;
    page.count = count.captured(1).toInt();
    if (!oldStyle) {
        const QRegularExpressionMatch info
            = QRegularExpression(u"<span class=\"page-info\">([^<]*)</span>"_s).match(section);
        if (info.hasMatch() && info.capturedStart() < count.capturedStart())
            page.pageInfo = info.captured(1);
    }

    const QString anchor = layout == 3 ? u"<a class=\"item-name\" href=\""_s : u"<a target=\"_blank\" href=\""_s;
    const QString opening = anchor + baseUrl + (layout == 2 ? u"/mall/item.htm?id="_s : u"/item.htm?id="_s);
    const QChar terminator = layout == 1 || layout == 3 ? u'"' : u'&';
    for (qsizetype at = section.indexOf(opening, count.capturedEnd()); at >= 0; at = section.indexOf(opening, at + 1)) {
        const qsizetype idStart = at + opening.size();
        const qsizetype idEnd = section.indexOf(terminator, idStart);
        page.ids << (idEnd < 0 ? -1 : section.mid(idStart, idEnd - idStart).toLongLong());
    }
    page.anchors = html.count(u"<a target=\"_blank\" href=\""_s) + html.count(u"<a class=\"item-name\" href=\""_s);
    return page;
}

// The batch stock method's shop: 401 with three SKUs (3, 1, 0), 402 without SKUs, 403 with 21 SKUs 9501 to 9521 of
// 2 each; another shop's item with a SKU.
QByteArray skusStockJson()
{
    const auto sku = [](qint64 skuId, int quantity) {
        return QJsonObject{{u"sku_id"_s, skuId}, {u"properties"_s, u"1:%1"_s.arg(skuId)}, {u"quantity"_s, quantity}};
    };
    QJsonArray many;
    for (int k = 1; k <= 21; ++k)
        many.append(sku(9500 + k, 2));
    const QJsonArray own{
        QJsonObject{{u"num_iid"_s, 401},
                    {u"title"_s, u"a"_s},
                    {u"price"_s, u"1.00"_s},
                    {u"skus"_s, QJsonArray{sku(9401, 3), sku(9402, 1), sku(9403, 0)}}},
        QJsonObject{{u"num_iid"_s, 402}, {u"title"_s, u"b"_s}, {u"num"_s, 5}, {u"price"_s, u"1.00"_s}},
        QJsonObject{{u"num_iid"_s, 403}, {u"title"_s, u"c"_s}, {u"price"_s, u"1.00"_s}, {u"skus"_s, many}},
    };
    const QJsonArray other{QJsonObject{
        {u"num_iid"_s, 501}, {u"title"_s, u"d"_s}, {u"price"_s, u"1.00"_s}, {u"skus"_s, QJsonArray{sku(9601, 4)}}}};
    const QJsonArray shops{QJsonObject{{u"nick"_s, u"本店"_s}, {u"items"_s, own}},
                           QJsonObject{{u"nick"_s, u"别家"_s}, {u"items"_s, other}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, u"6100own"_s}, {u"nick"_s, u"本店"_s}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}, {u"sessions"_s, sessions}}).toJson();
}

// "9501:3;9502:3;…" for the SKUs 9501 up to 9500 + count of the item with 21 SKUs.
QString manySkuQuantities(int count, int quantity)
{
    QStringList pairs;
    for (int k = 1; k <= count; ++k)
        pairs << u"%1:%2"_s.arg(9500 + k).arg(quantity);
    return pairs.join(u';');
}

// A shop of 450 items on sale (ids 10001 to 10450) with warehouse items after the 1st, 100th, 200th and 300th,
// and another shop's item; 6100big and 6100other are their sessions.
QByteArray bigShopJson()
{
    QJsonArray items;
    for (int k = 1; k <= 450; ++k) {
        QJsonObject item{{u"num_iid"_s, 10000 + k}, {u"title"_s, u"商品 %1"_s.arg(k)}, {u"price"_s, u"1.00"_s}};
        if (k == 2) {
            item.insert(u"title"_s, u"杯 & 碟 <2>"_s);
            item.insert(u"outer_id"_s, u"B-2"_s);
        }
        items.append(item);
        if (k == 1 || k % 100 == 0)
            items.append(QJsonObject{{u"num_iid"_s, 20000 + k},
                                     {u"title"_s, u"仓库"_s},
                                     {u"approve_status"_s, u"instock"_s},
                                     {u"price"_s, u"1.00"_s}});
    }
    const QJsonArray other{QJsonObject{{u"num_iid"_s, 30001}, {u"title"_s, u"别家的"_s}, {u"price"_s, u"2.00"_s}}};
    const QJsonArray shops{QJsonObject{{u"nick"_s, u"大店"_s}, {u"items"_s, items}},
                           QJsonObject{{u"nick"_s, u"别家"_s}, {u"items"_s, other}}};
    const QJsonArray sessions{QJsonObject{{u"session"_s, u"6100big"_s}, {u"nick"_s, u"大店"_s}},
                              QJsonObject{{u"session"_s, u"6100other"_s}, {u"nick"_s, u"别家"_s}}};
    return QJsonDocument(QJsonObject{{u"shops"_s, shops}, {u"sessions"_s, sessions}}).toJson();
}

// "200 items 10001-10200 of 450", or "error 41 isv.invalid-parameter:page_size".
QString onsaleSummary(const QByteArray& body)
{
    QXmlStreamReader xml(body);
    QStringList ids;
    QString total, code, subCode;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == u"num_iid"_s)
            ids << xml.readElementText();
        else if (name == u"total_results"_s)
            total = xml.readElementText();
        else if (name == u"code"_s)
            code = xml.readElementText();
        else if (name == u"sub_code"_s)
            subCode = xml.readElementText();
    }
    if (!code.isEmpty())
        return QString(u"error "_s + code + u' ' + subCode).trimmed();
    const QString range = ids.isEmpty() ? QString() : u' ' + ids.constFirst() + u'-' + ids.constLast();
    return u"%1 items%2 of %3"_s.arg(ids.size()).arg(range, total);
}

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
    void testStockTakeControl();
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
    void testStockChanges_data();
    void testStockChanges();
    void testSkuPriceAgainstItemPrice_data();
    void testSkuPriceAgainstItemPrice();
    void testApplyThenDrop_data();
    void testApplyThenDrop();
    void testSkusQuantityUpdate_data();
    void testSkusQuantityUpdate();
    void testSkusQuantityUpdateApplyThenDrop();
    void testChangeKeptOtherAnswer_data();
    void testChangeKeptOtherAnswer();
    void testChangesLog();
    void testRobotWebhook_data();
    void testRobotWebhook();
    void testDriftReproducible();
    void testDriftShops_data();
    void testDriftShops();
    void testStorefrontPages_data();
    void testStorefrontPages();
    void testWebPagesFound_data();
    void testWebPagesFound();
    void testItemsOnsaleGetPages_data();
    void testItemsOnsaleGetPages();
    void testItemsOnsaleGetAnswer();
    void testItemsInventoryGet_data();
    void testItemsInventoryGet();
    void testItemsInventoryGetAnswer();
    void testItemUpdate_data();
    void testItemUpdate();

private:
    struct Answer
    {
        bool finished = false;
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray contentType;
        QByteArray body;
    };

    Answer send(const Params& params, Transport transport = Transport::Body, int transferTimeoutMs = 0);
    Answer wait(QNetworkReply* reply);
    bool closedUnanswered(const Params& params);
    Answer fetchPage(const QByteArray& httpMethod, const QString& target, const QByteArray& form);
    QByteArray listAnswer(const QString& numIids, const QString& fields = QString());
    QString itemsSummary(const QString& numIids, const QString& fields);
    void logIn(const QString& userName, const QString& password);
    void driftRounds(FakeMarket& market, quint32 seed, const QString& shopNick, int rounds, QStringList& stocks,
                     bool& sound, bool sales = false);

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
    answer.contentType = reply->rawHeader("Content-Type");
    if (reply->isOpen())
        answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

// Sends the request on a connection of its own: true when the simulator closes it without sending a byte.
bool TestFakeMarket::closedUnanswered(const Params& params)
{
    const QByteArray body = formEncode(params);
    QTcpSocket socket;
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, m_market->port());
    if (!socket.waitForConnected(10000))
        return false;
    socket.write("POST /router/rest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const bool wasClosed = closed.wait(10000) || !closed.isEmpty();
    return wasClosed && socket.readAll().isEmpty();
}

// A web page of the simulator as a browser asks for it: target after the base address, the form posted as
// x-www-form-urlencoded or, for a GET, sent as the query.
TestFakeMarket::Answer TestFakeMarket::fetchPage(const QByteArray& httpMethod, const QString& target,
                                                 const QByteArray& form)
{
    QUrl url(m_market->baseUrl() + target);
    if (httpMethod == "GET") {
        if (!form.isEmpty())
            url.setQuery(QString::fromLatin1(form), QUrl::StrictMode);
        return wait(m_network->get(QNetworkRequest(url)));
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    return wait(m_network->post(request, form));
}

QByteArray TestFakeMarket::listAnswer(const QString& numIids, const QString& fields)
{
    const Answer answer = send(signedParams(listParams(numIids, fields)));
    return answer.finished ? answer.body : QByteArray("(no answer)");
}

// The items as items.list.get answers them, "401: instock 4 (3, 1); 402: onsale 5": after each num_iid the
// item's other fields in the answer's order, then each SKU's fields.
QString TestFakeMarket::itemsSummary(const QString& numIids, const QString& fields)
{
    QXmlStreamReader xml(listAnswer(numIids, u"num_iid,"_s + fields));
    const QStringList containers{u"items_list_get_response"_s, u"items"_s, u"skus"_s};
    QStringList items;
    QString numIid;
    QStringList values;
    QStringList skus;
    QStringList skuValues;
    bool inSku = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QString name = xml.name().toString();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"item"_s) {
                values.clear();
                skus.clear();
            } else if (name == u"sku"_s) {
                skuValues.clear();
                inSku = true;
            } else if (name == u"num_iid"_s) {
                numIid = xml.readElementText();
            } else if (!containers.contains(name)) {
                (inSku ? skuValues : values) << xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"sku"_s) {
                skus << skuValues.join(u' ');
                inSku = false;
            } else if (name == u"item"_s) {
                items << numIid + u": "_s + values.join(u' ')
                        + (skus.isEmpty() ? QString() : u" ("_s + skus.join(u", "_s) + u')');
            }
        }
    }
    return items.join(u"; "_s);
}

// The web login as a browser goes through it: the login form, then the container, which issues a session.
void TestFakeMarket::logIn(const QString& userName, const QString& password)
{
    m_network->setCookieJar(new QNetworkCookieJar);
    const QString container = m_market->containerUrl() + u"?appkey=12345678"_s;
    QNetworkRequest form{QUrl(m_market->loginUrl())};
    form.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    form.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    const Params fields{{u"redirect_url"_s, container}, {u"TPL_username"_s, userName}, {u"TPL_password"_s, password}};
    QCOMPARE(wait(m_network->post(form, formEncode(fields))).status, 302);
    QNetworkRequest page{QUrl(container)};
    page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QVERIFY(wait(m_network->get(page)).body.contains("top_session="));
}

// Lets the market drift (or sell) for this many rounds; stocks gets the stock after each round (stockOf), sound
// turns false if any round leaves a stock that is not, or a stock that rose while the market sells.
void TestFakeMarket::driftRounds(FakeMarket& market, quint32 seed, const QString& shopNick, int rounds,
                                 QStringList& stocks, bool& sound, bool sales)
{
    stocks.clear();
    QList<int> before = quantities(market.catalogue());
    QEventLoop loop;
    const auto round = [&] {
        if (stocks.size() == rounds)
            return;
        stocks << stockOf(market.catalogue());
        sound = sound && stockSound(market.catalogue());
        const QList<int> now = quantities(market.catalogue());
        for (qsizetype i = 0; sales && i < now.size(); ++i)
            sound = sound && now.at(i) <= before.at(i);
        before = now;
        if (stocks.size() == rounds) {
            market.stopDrift();
            market.stopSales();
            loop.quit();
        }
    };
    const QMetaObject::Connection connection = sales ? connect(&market, &FakeMarket::sold, &loop, round)
                                                     : connect(&market, &FakeMarket::drifted, &loop, round);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // only if the drift stops short
    if (sales)
        market.startSales(1, seed, shopNick);
    else
        market.startDrift(1, seed, shopNick);
    loop.exec();
    disconnect(connection);
    QCOMPARE(int(stocks.size()), rounds);
}

void TestFakeMarket::testItemsListGetAnswer()
{
    QVERIFY(m_market->loadCatalogueJson(fixtureJson));
    // Requested order, the unknown id left out, the item without SKUs has no <skus> nor empty fields.
    const QByteArray expected = QByteArray(xmlHead)
        + "<items_list_get_response><items list=\"true\">"
          "<item><approve_status>instock</approve_status><has_showcase>false</has_showcase><is_fenxiao>1</is_fenxiao>"
          "<nick>测试店</nick><num>3</num><num_iid>102</num_iid><price>12.50</price><valid_thru>7</valid_thru>"
          "<title>马克杯</title></item>"
          "<item><approve_status>onsale</approve_status><has_showcase>false</has_showcase><is_fenxiao>0</is_fenxiao>"
          "<nick>测试店</nick>"
          "<num>7</num><num_iid>101</num_iid><outer_id>T-1</outer_id><price>59.00</price>"
          "<property_alias>1627207:28320:深红</property_alias>"
          "<props_name>20000:3275069:品牌:优衣库;13021751:30412:货号:A1234</props_name><valid_thru>7</valid_thru>"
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
                      "<has_showcase>false</has_showcase><is_fenxiao>0</is_fenxiao><nick>别家</nick><num>0</num>"
                      "<num_iid>301</num_iid><outer_id>T-1</outer_id><price>3.00</price><valid_thru>7</valid_thru>"
                      "<title>e</title></item></items>"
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

void TestFakeMarket::testStockTakeControl()
{
    // A sandbox empties a source shop from outside: every stock of that shop, and only of that shop.
    const int otherBefore = m_market->catalogue().quantityOf(5300000001, QString());
    QUrl url(m_market->baseUrl() + u"/control/stock"_s);
    url.setQuery(u"nick=%E9%9D%92%E7%AB%B9%E5%B0%8F%E9%93%BA&quantity=0"_s); // 青竹小铺
    const Answer answer = wait(m_network->post(QNetworkRequest(url), QByteArray()));
    QCOMPARE(answer.status, 200);
    for (const fakemarket::Shop& shop : m_market->catalogue().shops()) {
        if (shop.nick != u"青竹小铺"_s)
            continue;
        for (const fakemarket::Item& item : shop.items) {
            QCOMPARE(item.num, 0);
            for (const fakemarket::Sku& sku : item.skus)
                QCOMPARE(sku.quantity, 0);
        }
    }
    QCOMPARE(m_market->catalogue().quantityOf(5300000001, QString()), otherBefore);
    QCOMPARE(m_market->setShopStock(u"无此店"_s, 0), -1);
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
    QTest::newRow("storefront layout out of range")
        << QByteArray(R"({ "shops": [ { "nick": "店", "storefront": { "path": "a", "layout": 4 } } ] })")
        << u"shops[0].storefront: layout"_s;
    QTest::newRow("storefront path used twice")
        << QByteArray(R"({ "shops": [ { "nick": "甲", "storefront": { "path": "a", "layout": 0 } },)"
                      R"( { "nick": "乙", "storefront": { "path": "a", "layout": 1 } } ] })")
        << u"shops[1].storefront: path"_s;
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

void TestFakeMarket::testStockChanges_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Params>("own");
    QTest::addColumn<QString>("answer"); // answerShape
    QTest::addColumn<QString>("after"); // itemsSummary of 401,402,501 with approve_status, num, sku.quantity

    const QString quantity = u"taobao.item.quantity.update"_s;
    const QString listing = u"taobao.item.update.listing"_s;
    const QString delisting = u"taobao.item.update.delisting"_s;
    const QString unchanged = u"401: instock 4 (3, 1); 402: onsale 5; 501: onsale 7"_s;
    const auto quantityAnswer = [](const QString& numIid, const QString& num) -> QString {
        return u"<item_quantity_update_response><item><num_iid>"_s + numIid + u"</num_iid><num>"_s + num
            + u"</num><modified>{time}</modified></item></item_quantity_update_response>"_s;
    };
    const QString belowZero = refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s,
                                      u"Invalid parameter quantity: the stock cannot go below zero"_s);
    const QString noItem = refusal(u"15"_s, u"Remote service error"_s, u"isv.item-not-exist:invalid-numIid"_s);

    QTest::newRow("type 1 sets an item's stock")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"9"_s}, {u"type"_s, u"1"_s}}
        << quantityAnswer(u"402"_s, u"9"_s) << u"401: instock 4 (3, 1); 402: onsale 9; 501: onsale 7"_s;
    QTest::newRow("type left out sets") << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"0"_s}}
                                        << quantityAnswer(u"402"_s, u"0"_s)
                                        << u"401: instock 4 (3, 1); 402: onsale 0; 501: onsale 7"_s;
    QTest::newRow("type 2 adds to an item's stock")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"-2"_s}, {u"type"_s, u"2"_s}}
        << quantityAnswer(u"402"_s, u"3"_s) << u"401: instock 4 (3, 1); 402: onsale 3; 501: onsale 7"_s;
    QTest::newRow("an increment down to zero")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"-5"_s}, {u"type"_s, u"2"_s}}
        << quantityAnswer(u"402"_s, u"0"_s) << u"401: instock 4 (3, 1); 402: onsale 0; 501: onsale 7"_s;
    QTest::newRow("an increment below zero refused")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"-6"_s}, {u"type"_s, u"2"_s}} << belowZero
        << unchanged;
    QTest::newRow("a negative stock refused")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"-1"_s}, {u"type"_s, u"1"_s}} << belowZero
        << unchanged;
    QTest::newRow("type 2 adds to a SKU, the item's num follows")
        << quantity
        << Params{{u"num_iid"_s, u"401"_s}, {u"sku_id"_s, u"9402"_s}, {u"quantity"_s, u"4"_s}, {u"type"_s, u"2"_s}}
        << quantityAnswer(u"401"_s, u"8"_s) << u"401: instock 8 (3, 5); 402: onsale 5; 501: onsale 7"_s;
    QTest::newRow("type 1 sets a SKU") << quantity
                                       << Params{{u"num_iid"_s, u"401"_s},
                                                 {u"sku_id"_s, u"9401"_s},
                                                 {u"quantity"_s, u"0"_s}}
                                       << quantityAnswer(u"401"_s, u"1"_s)
                                       << u"401: instock 1 (0, 1); 402: onsale 5; 501: onsale 7"_s;
    QTest::newRow("a SKU increment below zero refused")
        << quantity
        << Params{{u"num_iid"_s, u"401"_s}, {u"sku_id"_s, u"9402"_s}, {u"quantity"_s, u"-2"_s}, {u"type"_s, u"2"_s}}
        << belowZero << unchanged;
    QTest::newRow("another item's SKU")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"sku_id"_s, u"9401"_s}, {u"quantity"_s, u"1"_s}}
        << refusal(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-skuId"_s) << unchanged;
    QTest::newRow("another shop's item") << quantity << Params{{u"num_iid"_s, u"501"_s}, {u"quantity"_s, u"1"_s}}
                                         << noItem << unchanged;
    QTest::newRow("quantity left out") << quantity << Params{{u"num_iid"_s, u"402"_s}}
                                       << refusal(u"40"_s, u"Missing required arguments"_s,
                                                  u"isv.missing-parameter:quantity"_s, u"Missing parameter quantity"_s)
                                       << unchanged;
    QTest::newRow("num_iid left out") << quantity << Params{{u"quantity"_s, u"1"_s}}
                                      << refusal(u"40"_s, u"Missing required arguments"_s,
                                                 u"isv.missing-parameter:num_iid"_s)
                                      << unchanged;
    QTest::newRow("quantity not a whole number")
        << quantity << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"2.5"_s}}
        << refusal(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:quantity"_s) << unchanged;
    QTest::newRow("unknown type") << quantity
                                  << Params{{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"1"_s}, {u"type"_s, u"3"_s}}
                                  << refusal(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:type"_s)
                                  << unchanged;

    const QString listed = u"<item_update_listing_response><item><num_iid>*</num_iid><modified>{time}</modified>"_s
                           u"</item></item_update_listing_response>"_s;
    QTest::newRow("listing puts an item with SKUs on sale, its quantities kept")
        << listing << Params{{u"num_iid"_s, u"401"_s}, {u"num"_s, u"50"_s}} << listed
        << u"401: onsale 4 (3, 1); 402: onsale 5; 501: onsale 7"_s;
    QTest::newRow("listing sets the stock of an item without SKUs")
        << listing << Params{{u"num_iid"_s, u"402"_s}, {u"num"_s, u"6"_s}} << listed
        << u"401: instock 4 (3, 1); 402: onsale 6; 501: onsale 7"_s;
    QTest::newRow("listing with a negative num refused, SKUs or not")
        << listing << Params{{u"num_iid"_s, u"401"_s}, {u"num"_s, u"-1"_s}}
        << refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s,
                   u"Invalid parameter num: the stock cannot go below zero"_s)
        << unchanged;
    QTest::newRow("listing without num") << listing << Params{{u"num_iid"_s, u"401"_s}}
                                         << refusal(u"40"_s, u"Missing required arguments"_s,
                                                    u"isv.missing-parameter:num"_s)
                                         << unchanged;
    QTest::newRow("listing another shop's item")
        << listing << Params{{u"num_iid"_s, u"501"_s}, {u"num"_s, u"1"_s}} << noItem << unchanged;
    QTest::newRow("delisting puts an item into the warehouse")
        << delisting << Params{{u"num_iid"_s, u"402"_s}}
        << u"<item_update_delisting_response><item><num_iid>402</num_iid><modified>{time}</modified></item>"_s
           u"</item_update_delisting_response>"_s
        << u"401: instock 4 (3, 1); 402: instock 5; 501: onsale 7"_s;
    QTest::newRow("delisting another shop's item")
        << delisting << Params{{u"num_iid"_s, u"501"_s}} << noItem << unchanged;
}

// Every change is read back through items.list.get, as a client would see it.
void TestFakeMarket::testStockChanges()
{
    QFETCH(QString, method);
    QFETCH(Params, own);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(stockJson, &error), qPrintable(error));

    const QString body = QString::fromUtf8(send(shopParams(method, u"6100own"_s, own)).body);
    QVERIFY2(answerShape(answer).match(body).hasMatch(), qPrintable(body));
    QCOMPARE(itemsSummary(u"401,402,501"_s, u"approve_status,num,sku.quantity"_s), after);
}

void TestFakeMarket::testSkuPriceAgainstItemPrice_data()
{
    QTest::addColumn<Params>("own");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after"); // itemsSummary of 401 with price, sku.price

    const auto skuPrice = [](const QString& properties, const QString& price, const QString& itemPrice) {
        Params params{{u"num_iid"_s, u"401"_s}, {u"properties"_s, properties}, {u"price"_s, price}};
        if (!itemPrice.isNull())
            params.insert(u"item_price"_s, itemPrice);
        return params;
    };
    const QString unchanged = u"401: 10.00 (10.00, 12.00)"_s;
    QTest::newRow("without item_price the item takes the lowest SKU price")
        << skuPrice(u"1:1"_s, u"13.00"_s, QString()) << true << u"401: 12.00 (13.00, 12.00)"_s;
    QTest::newRow("a SKU below the others lowers the item's price")
        << skuPrice(u"1:2"_s, u"9.50"_s, QString()) << true << u"401: 9.50 (10.00, 9.50)"_s;
    QTest::newRow("item_price at the highest SKU price, the new one")
        << skuPrice(u"1:2"_s, u"15.00"_s, u"15.00"_s) << true << u"401: 15.00 (10.00, 15.00)"_s;
    QTest::newRow("item_price compared as a number, not as text")
        << skuPrice(u"1:1"_s, u"9.5"_s, u"10"_s) << true << u"401: 10 (9.5, 12.00)"_s;
    QTest::newRow("item_price above the highest refused")
        << skuPrice(u"1:1"_s, u"11.00"_s, u"12.50"_s) << false << unchanged;
    QTest::newRow("item_price below the lowest, the new one, refused")
        << skuPrice(u"1:2"_s, u"9.00"_s, u"8.99"_s) << false << unchanged;
}

void TestFakeMarket::testSkuPriceAgainstItemPrice()
{
    QFETCH(Params, own);
    QFETCH(bool, accepted);
    QFETCH(QString, after);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(stockJson, &error), qPrintable(error));

    const QString body = QString::fromUtf8(send(shopParams(u"taobao.item.sku.price.update"_s, u"6100own"_s, own)).body);
    const QString sku = own.value(u"properties"_s) == u"1:1"_s ? u"9401"_s : u"9402"_s;
    QString answer
        = refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s, u"Invalid parameter item_price: *"_s);
    if (accepted)
        answer = u"<item_sku_price_update_response><sku><sku_id>"_s + sku
            + u"</sku_id><modified>{time}</modified></sku></item_sku_price_update_response>"_s;
    QVERIFY2(answerShape(answer).match(body).hasMatch(), qPrintable(body));
    QCOMPARE(itemsSummary(u"401"_s, u"price,sku.price"_s), after);
}

void TestFakeMarket::testApplyThenDrop_data()
{
    QTest::addColumn<bool>("byCallNumber");
    QTest::newRow("scheduled by call number") << true;
    QTest::newRow("scheduled for the next request") << false;
}

// The lost answer: the increment is made once, and the client sees the connection close without a byte.
void TestFakeMarket::testApplyThenDrop()
{
    QFETCH(bool, byCallNumber);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(stockJson, &error), qPrintable(error));
    const QString method = u"taobao.item.quantity.update"_s;
    Fault fault;
    fault.kind = Fault::ApplyThenDrop;
    if (byCallNumber)
        m_market->failCall(method, 1, fault);
    else
        m_market->failNext(1, fault);

    const Params increment
        = shopParams(method, u"6100own"_s, {{u"num_iid"_s, u"402"_s}, {u"quantity"_s, u"3"_s}, {u"type"_s, u"2"_s}});
    QVERIFY(closedUnanswered(increment));
    QCOMPARE(m_market->requests().size(), 1);
    QCOMPARE(itemsSummary(u"402"_s, u"num"_s), u"402: 8"_s);

    // The fault is used up: the same request again is answered, and adds again.
    QVERIFY(send(increment).body.contains("<num>11</num>"));
    QCOMPARE(itemsSummary(u"402"_s, u"num"_s), u"402: 11"_s);
}

void TestFakeMarket::testSkusQuantityUpdate_data()
{
    QTest::addColumn<Params>("own");
    QTest::addColumn<QString>("answer"); // answerShape
    QTest::addColumn<QString>("after"); // nums and SKU quantities of 401 and 402, num of 403
    QTest::addColumn<QString>("applied"); // quantityUpdatesApplied of 9401 9402 9403; of 403's SKUs added up

    const QString unchanged = u"401: 4 (3, 1, 0); 402: 5; 403: 42"_s;
    const QString noneApplied = u"0 0 0; 0"_s;
    const auto call = [](const QString& numIid, const QString& pairs, const QString& type = QString()) {
        Params params{{u"num_iid"_s, numIid}, {u"skuid_quantities"_s, pairs}};
        if (!type.isEmpty())
            params.insert(u"type"_s, type);
        return params;
    };
    // "9402:5 9401:2": each SKU of the answer with its new quantity, in the order of the call.
    const auto accepted = [](const QString& numIid, const QString& num, const QString& skus) -> QString {
        QString list;
        for (const QString& sku : skus.split(u' ')) {
            const QStringList idAndQuantity = sku.split(u':');
            list += u"<sku><modified>{time}</modified><quantity>"_s + idAndQuantity.at(1) + u"</quantity><sku_id>"_s
                + idAndQuantity.at(0) + u"</sku_id></sku>"_s;
        }
        return u"<skus_quantity_update_response><item><num_iid>"_s + numIid + u"</num_iid><num>"_s + num
            + u"</num><modified>{time}</modified><skus list=\"true\">"_s + list
            + u"</skus></item></skus_quantity_update_response>"_s;
    };
    const QString badPairs = refusal(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:skuid_quantities"_s);
    const QString noSku = refusal(u"15"_s, u"Remote service error"_s, u"isv.sku-not-exist:invalid-skuId"_s);
    const QString refused = refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s);

    QTest::newRow("type 1 sets each SKU, the item's num follows")
        << call(u"401"_s, u"9401:7;9403:2"_s, u"1"_s) << accepted(u"401"_s, u"10"_s, u"9401:7 9403:2"_s)
        << u"401: 10 (7, 1, 2); 402: 5; 403: 42"_s << u"1 0 1; 0"_s;
    QTest::newRow("type left out sets, zero included")
        << call(u"401"_s, u"9402:0"_s) << accepted(u"401"_s, u"3"_s, u"9402:0"_s)
        << u"401: 3 (3, 0, 0); 402: 5; 403: 42"_s << u"0 1 0; 0"_s;
    QTest::newRow("type 2 adds and takes away, answered in the call's order")
        << call(u"401"_s, u"9402:4;9401:-1"_s, u"2"_s) << accepted(u"401"_s, u"7"_s, u"9402:5 9401:2"_s)
        << u"401: 7 (2, 5, 0); 402: 5; 403: 42"_s << u"1 1 0; 0"_s;
    QTest::newRow("type 2 taking away more than the stock leaves zero")
        << call(u"401"_s, u"9401:-5;9402:1"_s, u"2"_s) << accepted(u"401"_s, u"2"_s, u"9401:0 9402:2"_s)
        << u"401: 2 (0, 2, 0); 402: 5; 403: 42"_s << u"1 1 0; 0"_s;
    QTest::newRow("a separator after the last pair")
        << call(u"401"_s, u"9403:6;"_s) << accepted(u"401"_s, u"10"_s, u"9403:6"_s)
        << u"401: 10 (3, 1, 6); 402: 5; 403: 42"_s << u"0 0 1; 0"_s;
    QTest::newRow("20 SKUs in one call") << call(u"403"_s, manySkuQuantities(20, 3))
                                         << accepted(u"403"_s, u"62"_s, manySkuQuantities(20, 3).replace(u';', u' '))
                                         << u"401: 4 (3, 1, 0); 402: 5; 403: 62"_s << u"0 0 0; 20"_s;
    QTest::newRow("21 SKUs refused") << call(u"403"_s, manySkuQuantities(21, 3)) << badPairs << unchanged
                                     << noneApplied;
    QTest::newRow("type 1 with a negative quantity refuses the whole call")
        << call(u"401"_s, u"9401:5;9402:-1"_s, u"1"_s)
        << refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s,
                   u"Invalid parameter skuid_quantities: the stock cannot go below zero"_s)
        << unchanged << noneApplied;
    QTest::newRow("type 2 above the largest stock refused")
        << call(u"401"_s, u"9402:1;9401:2147483645"_s, u"2"_s) << refused << unchanged << noneApplied;
    QTest::newRow("another item's SKU refuses the whole call")
        << call(u"401"_s, u"9401:5;9501:1"_s) << noSku << unchanged << noneApplied;
    QTest::newRow("an unknown SKU refuses the whole call")
        << call(u"401"_s, u"9999:1;9402:4"_s, u"2"_s) << noSku << unchanged << noneApplied;
    QTest::newRow("pair without a colon") << call(u"401"_s, u"9401:5;9402"_s) << badPairs << unchanged << noneApplied;
    QTest::newRow("quantity not a whole number")
        << call(u"401"_s, u"9401:5;9402:1.5"_s) << badPairs << unchanged << noneApplied;
    QTest::newRow("quantity left empty") << call(u"401"_s, u"9401:5;9402:"_s) << badPairs << unchanged << noneApplied;
    QTest::newRow("SKU id left empty") << call(u"401"_s, u"9401:5;:1"_s) << badPairs << unchanged << noneApplied;
    QTest::newRow("an empty pair between two")
        << call(u"401"_s, u"9401:5;;9402:1"_s) << badPairs << unchanged << noneApplied;
    QTest::newRow("a SKU given twice") << call(u"401"_s, u"9401:1;9401:1"_s, u"2"_s) << badPairs << unchanged
                                       << noneApplied;
    QTest::newRow("an item without SKUs") << call(u"402"_s, u"9401:1"_s)
                                          << refusal(u"15"_s, u"Remote service error"_s, u"isv.invalid-parameter"_s,
                                                     u"Invalid parameter num_iid: the item has no SKUs"_s)
                                          << unchanged << noneApplied;
    QTest::newRow("another shop's item") << call(
        u"501"_s, u"9601:1"_s) << refusal(u"15"_s, u"Remote service error"_s, u"isv.item-not-exist:invalid-numIid"_s)
                                         << unchanged << noneApplied;
    QTest::newRow("skuid_quantities left out")
        << Params{{u"num_iid"_s, u"401"_s}}
        << refusal(u"40"_s, u"Missing required arguments"_s, u"isv.missing-parameter:skuid_quantities"_s) << unchanged
        << noneApplied;
    QTest::newRow("unknown type") << call(u"401"_s, u"9401:1"_s, u"3"_s)
                                  << refusal(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:type"_s)
                                  << unchanged << noneApplied;
}

// Every change is read back through items.list.get, as a client would see it.
void TestFakeMarket::testSkusQuantityUpdate()
{
    QFETCH(Params, own);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QFETCH(QString, applied);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(skusStockJson(), &error), qPrintable(error));

    const QString body = QString::fromUtf8(send(shopParams(u"taobao.skus.quantity.update"_s, u"6100own"_s, own)).body);
    QVERIFY2(answerShape(answer).match(body).hasMatch(), qPrintable(body));
    QCOMPARE(itemsSummary(u"401,402"_s, u"num,sku.quantity"_s) + u"; "_s + itemsSummary(u"403"_s, u"num"_s), after);
    int manyApplied = 0;
    for (int k = 1; k <= 21; ++k)
        manyApplied += m_market->quantityUpdatesApplied(403, QString::number(9500 + k));
    QCOMPARE(u"%1 %2 %3; %4"_s.arg(m_market->quantityUpdatesApplied(401, u"9401"_s))
                 .arg(m_market->quantityUpdatesApplied(401, u"9402"_s))
                 .arg(m_market->quantityUpdatesApplied(401, u"9403"_s))
                 .arg(manyApplied),
             applied);
}

// The lost answer of a batch: every SKU of it is changed and counted once, and the client hears nothing.
void TestFakeMarket::testSkusQuantityUpdateApplyThenDrop()
{
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(skusStockJson(), &error), qPrintable(error));
    const QString method = u"taobao.skus.quantity.update"_s;
    m_market->failCall(method, 1, Fault::of(Fault::ApplyThenDrop));

    const Params increment
        = shopParams(method, u"6100own"_s,
                     {{u"num_iid"_s, u"401"_s}, {u"skuid_quantities"_s, u"9401:2;9403:1"_s}, {u"type"_s, u"2"_s}});
    QVERIFY(closedUnanswered(increment));
    QCOMPARE(m_market->requests().size(), 1);
    QCOMPARE(itemsSummary(u"401"_s, u"num,sku.quantity"_s), u"401: 7 (5, 1, 1)"_s);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9401"_s), 1);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9402"_s), 0);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9403"_s), 1);

    // A re-send after the lost answer is answered and adds again, which the counter shows.
    QVERIFY(send(increment).body.contains("<num>10</num>"));
    QCOMPARE(itemsSummary(u"401"_s, u"num,sku.quantity"_s), u"401: 10 (7, 1, 2)"_s);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9401"_s), 2);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9403"_s), 2);
}

void TestFakeMarket::testChangeKeptOtherAnswer_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("answer"); // answerShape
    const auto listing = [](const QString& skus) -> QString {
        return u"<skus_quantity_update_response><item><num_iid>401</num_iid><num>7</num><modified>{time}</modified>"
               u"<skus list=\"true\">"_s
            + skus + u"</skus></item></skus_quantity_update_response>"_s;
    };
    const QString first = u"<sku><modified>{time}</modified><quantity>5</quantity><sku_id>9401</sku_id></sku>"_s;
    const QString second = u"<sku><modified>{time}</modified><quantity>1</quantity><sku_id>9403</sku_id></sku>"_s;
    QTest::newRow("an error after the change")
        << Fault::appliedThenError(u"15"_s, u"Remote service error"_s, u"isp.top-remote-connection-timeout"_s,
                                   u"连接超时"_s)
        << refusal(u"15"_s, u"Remote service error"_s, u"isp.top-remote-connection-timeout"_s, u"连接超时"_s);
    QTest::newRow("an error without details after the change")
        << Fault::appliedThenError(u"10"_s, u"Service Currently Unavailable"_s)
        << u"<error_response><code>10</code><msg>Service Currently Unavailable</msg></error_response>"_s;
    QTest::newRow("the batch answer lists its first SKU only") << Fault::someSkus(1) << listing(first);
    QTest::newRow("the batch answer lists none") << Fault::someSkus(0) << listing(QString());
    Fault named = Fault::of(Fault::SomeSkus);
    named.skuIds = QStringList{u"9403"_s, u"9402"_s};
    QTest::newRow("the batch answer lists the SKUs named, of those it changed") << named << listing(second);
}

// Whatever the answer says, every SKU of the call is changed and counted once.
void TestFakeMarket::testChangeKeptOtherAnswer()
{
    QFETCH(Fault, fault);
    QFETCH(QString, answer);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(skusStockJson(), &error), qPrintable(error));
    const QString method = u"taobao.skus.quantity.update"_s;
    m_market->failCall(method, 1, fault);

    const Params increment
        = shopParams(method, u"6100own"_s,
                     {{u"num_iid"_s, u"401"_s}, {u"skuid_quantities"_s, u"9401:2;9403:1"_s}, {u"type"_s, u"2"_s}});
    const QString body = QString::fromUtf8(send(increment).body);
    QVERIFY2(answerShape(answer).match(body).hasMatch(), qPrintable(body));
    QCOMPARE(itemsSummary(u"401"_s, u"num,sku.quantity"_s), u"401: 7 (5, 1, 1)"_s);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9401"_s), 1);
    QCOMPARE(m_market->quantityUpdatesApplied(401, u"9403"_s), 1);
    // The fault is used up: the next answer is whole.
    QVERIFY(send(increment).body.contains("<sku_id>9403</sku_id>"));
}

void TestFakeMarket::testRobotWebhook_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("taken") << u"/robot/send?access_token=t1"_s << 200 << QByteArray(R"({"errcode":0,"errmsg":"ok"})");
    QTest::newRow("an HTTP failure") << u"/robot/fail/send"_s << 500
                                     << QByteArray(R"({"errcode":500,"errmsg":"simulated failure"})");
    QTest::newRow("a robot's refusal")
        << u"/robot/refuse/send"_s << 200
        << QByteArray(R"({"errcode":310000,"errmsg":"sign not match, more: [simulated refusal]"})");
}

// Every notice posted is kept and written to the log, one JSON object a line, whatever the robot answered.
void TestFakeMarket::testRobotWebhook()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.close();
    fakemarket::WebhookLog log(*m_market);
    QVERIFY(log.open(file.fileName()));

    const QByteArray notice = R"({"msgtype":"text","text":{"content":"同步计划已停止\n下载失败."}})";
    QNetworkRequest request(QUrl(m_market->baseUrl() + target));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const Answer posted = wait(m_network->post(request, notice));
    QCOMPARE(posted.status, status);
    QCOMPARE(posted.body, answer);
    // A robot takes nothing but a POST.
    QCOMPARE(wait(m_network->get(request)).status, 405);

    QCOMPARE(m_market->robotNotices().size(), 1);
    const fakemarket::RobotNotice kept = m_market->robotNotices().first();
    QCOMPARE(kept.path + (kept.query.isEmpty() ? QString() : u'?' + QString::fromUtf8(kept.query)), target);
    QCOMPARE(kept.body, notice);
    QCOMPARE(kept.status, status);

    QVERIFY(file.open());
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(1).isEmpty());
    const QJsonObject line = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(line.value(u"path"_s).toString(), kept.path);
    QCOMPARE(line.value(u"query"_s).toString(), QString::fromUtf8(kept.query));
    QCOMPARE(line.value(u"status"_s).toInt(), status);
    QCOMPARE(line.value(u"body"_s).toObject(), QJsonDocument::fromJson(notice).object());
    QVERIFY(QDateTime::fromString(line.value(u"time"_s).toString(), u"yyyy-MM-ddTHH:mm:ss.zzz"_s).isValid());

    m_market->clearLog();
    QVERIFY(m_market->robotNotices().isEmpty());
}

// The log of stock changes, read as a script reads it: an applied update, a refused one (no line), sales of the own
// shop and another shop's drift. Replayed line by line, each line's before is what the one before left and the
// last after is the catalogue's stock, so no change is missing or written twice.
void TestFakeMarket::testChangesLog()
{
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(driftJson, &error), qPrintable(error));
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("kept\n"); // what an earlier run wrote
    file.close();
    fakemarket::ChangesLog log(*m_market);
    QVERIFY(log.open(file.fileName()));
    logIn(u"own"_s, u"pw"_s);
    const QString session = m_market->issuedSessions().constFirst().session;
    const QString method = u"taobao.item.quantity.update"_s;
    QVERIFY(send(shopParams(method, session, {{u"num_iid"_s, u"601"_s}, {u"quantity"_s, u"5"_s}, {u"type"_s, u"2"_s}}))
                .body.contains("<num>6</num>"));
    QCOMPARE(errorCode(send(shopParams(method, session, {{u"num_iid"_s, u"801"_s}, {u"quantity"_s, u"1"_s}})).body),
             u"15"_s);
    QMap<QString, int> stocks{{u"本店 601 "_s, 1},
                              {u"源店 701 9701"_s, 0},
                              {u"源店 701 9702"_s, 1},
                              {u"源店 702 "_s, 0},
                              {u"另一家 801 "_s, 2}};
    bool sound = true;
    QStringList rounds;
    driftRounds(*m_market, 5, u"本店"_s, 2, rounds, sound, true);
    driftRounds(*m_market, 5, u"源店"_s, 20, rounds, sound);

    QVERIFY(file.open());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.at(0), u"kept"_s);
    QStringList causes;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 7);
        QVERIFY2(QDateTime::fromString(fields.at(0), u"yyyy-MM-dd HH:mm:ss.zzz"_s).isValid(), qPrintable(line));
        const QString stock = fields.mid(1, 3).join(u' ');
        QVERIFY2(stocks.contains(stock), qPrintable(line));
        QCOMPARE(fields.at(4).toInt(), stocks.value(stock));
        stocks[stock] = fields.at(5).toInt();
        if (!causes.contains(fields.at(6)))
            causes << fields.at(6);
    }
    QCOMPARE(lines.at(1).section(u'\t', 1), u"本店\t601\t\t1\t6\tupdate taobao.item.quantity.update"_s);
    QCOMPARE(causes, (QStringList{u"update taobao.item.quantity.update"_s, u"sale"_s, u"drift"_s}));
    const Catalogue& catalogue = m_market->catalogue();
    QCOMPARE(stocks.value(u"本店 601 "_s), catalogue.quantityOf(601, QString()));
    QCOMPARE(stocks.value(u"源店 701 9701"_s), catalogue.quantityOf(701, u"9701"_s));
    QCOMPARE(stocks.value(u"源店 701 9702"_s), catalogue.quantityOf(701, u"9702"_s));
    QCOMPARE(stocks.value(u"源店 702 "_s), catalogue.quantityOf(702, QString()));
    QCOMPARE(stocks.value(u"另一家 801 "_s), 2);
}

void TestFakeMarket::testDriftReproducible()
{
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(driftJson, &error), qPrintable(error));
    const QString start = stockOf(m_market->catalogue());
    bool sound = true;
    QStringList first;
    driftRounds(*m_market, 7, u"源店"_s, 40, first, sound);

    // Starting again restarts the seed: the same catalogue drifts the same way.
    QVERIFY(m_market->loadCatalogueJson(driftJson));
    QStringList again;
    driftRounds(*m_market, 7, u"源店"_s, 40, again, sound);
    QCOMPARE(again, first);
    QVERIFY(first.constLast() != start);

    FakeMarket other;
    QVERIFY(other.loadCatalogueJson(driftJson));
    QStringList otherSeed;
    driftRounds(other, 8, u"源店"_s, 40, otherSeed, sound);
    QVERIFY(otherSeed != first);
    QVERIFY(sound);

    // Reads see the drifted stock.
    const fakemarket::Item* item = m_market->catalogue().findItem(701);
    QCOMPARE(itemsSummary(u"701"_s, u"num,sku.quantity"_s),
             u"701: %1 (%2, %3)"_s.arg(item->num).arg(item->skus.at(0).quantity).arg(item->skus.at(1).quantity));
}

void TestFakeMarket::testDriftShops_data()
{
    QTest::addColumn<bool>("sales"); // the own shop selling instead of the others' drift
    QTest::addColumn<QString>("shopNick");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QList<bool>>("moving"); // per shop of driftJson: 本店, 源店, 另一家

    QTest::newRow("the named shop only") << false << u"源店"_s << true << QList<bool>{false, true, false};
    QTest::newRow("every shop but the web login's") << false << QString() << true << QList<bool>{false, true, true};
    QTest::newRow("every shop before a web login") << false << QString() << false << QList<bool>{true, true, true};
    QTest::newRow("sales: the web login's shop") << true << QString() << true << QList<bool>{true, false, false};
    QTest::newRow("sales: nobody before a web login") << true << QString() << false << QList<bool>{false, false, false};
    QTest::newRow("sales: the named shop") << true << u"另一家"_s << true << QList<bool>{false, false, true};
}

void TestFakeMarket::testDriftShops()
{
    QFETCH(bool, sales);
    QFETCH(QString, shopNick);
    QFETCH(bool, logIn);
    QFETCH(QList<bool>, moving);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(driftJson, &error), qPrintable(error));
    if (logIn) {
        this->logIn(u"own"_s, u"pw"_s);
        QCOMPARE(m_market->issuedSessions().size(), 1);
    }
    const QStringList start = stockOf(m_market->catalogue()).split(u" | "_s);

    bool sound = true;
    QStringList rounds;
    driftRounds(*m_market, 3, shopNick, 40, rounds, sound, sales);
    QList<bool> moved(start.size(), false);
    for (const QString& round : std::as_const(rounds)) {
        const QStringList shops = round.split(u" | "_s);
        for (qsizetype i = 0; i < shops.size(); ++i)
            moved[i] = moved[i] || shops.at(i) != start.at(i);
    }
    QCOMPARE(moved, moving);
    QVERIFY(sound);
}

void TestFakeMarket::testStorefrontPages_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QByteArray>("httpMethod");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("pageInfo"); // empty on old-style pages
    QTest::addColumn<QList<int>>("items"); // k of storefrontId(layout, k), in page order

    const auto range = [](int first, int last) {
        QList<int> ks;
        for (int k = first; k <= last; ++k)
            ks << k;
        return ks;
    };
    const QByteArray post = "POST";
    // Each layout through its own search form: the new-style forms send "null" for an empty box.
    const QStringList ownTargets{u"/shop/s0/search.htm"_s, u"/shop/s1/?"_s, u"/shop/s2/search.htm"_s,
                                 u"/shop/s3/search.htm"_s};
    for (int layout = 0; layout < 4; ++layout) {
        for (int page = 1; page <= 3; ++page) {
            const QByteArray form
                = (layout == 1 ? "searchWord=&pageNum=" : "keyword=null&pageNo=") + QByteArray::number(page);
            QTest::addRow("layout %d page %d", layout, page)
                << layout << post << ownTargets.at(layout) << form << 45
                << (layout == 1 ? QString() : u"%1/3"_s.arg(page)) << range(20 * page - 19, std::min(45, 20 * page));
        }
    }
    QTest::newRow("past the last page, counts kept")
        << 0 << post << ownTargets.at(0) << QByteArray("keyword=null&pageNo=4") << 45 << u"4/3"_s << QList<int>();
    QTest::newRow("old style past the last page")
        << 1 << post << ownTargets.at(1) << QByteArray("searchWord=&pageNum=4") << 45 << QString() << QList<int>();
    QTest::newRow("the other form's page key")
        << 0 << post << ownTargets.at(0) << QByteArray("keyword=&pageNum=2") << 45 << u"2/3"_s << range(21, 40);
    QTest::newRow("unknown page key: page 1")
        << 0 << post << ownTargets.at(0) << QByteArray("keyword=null&page=2") << 45 << u"1/3"_s << range(1, 20);
    QTest::newRow("page 0: page 1") << 1 << post << ownTargets.at(1) << QByteArray("searchWord=null&pageNum=0") << 45
                                    << QString() << range(1, 20);
    QTest::newRow("page not a number: page 1")
        << 3 << post << ownTargets.at(3) << QByteArray("keyword=null&pageNo=2x") << 45 << u"1/3"_s << range(1, 20);
    QTest::newRow("a new-style form to an old-style shop: its own markup")
        << 1 << post << u"/shop/s1/search.htm"_s << QByteArray("keyword=null&pageNo=2") << 45 << QString()
        << range(21, 40);
    QTest::newRow("an old-style form to a new-style shop: its own markup")
        << 3 << post << u"/shop/s3/?"_s << QByteArray("searchWord=&pageNum=3") << 45 << u"3/3"_s << range(41, 45);
    QTest::newRow("GET with the form as the query")
        << 2 << QByteArray("GET") << ownTargets.at(2) << QByteArray("keyword=null&pageNo=3") << 45 << u"3/3"_s
        << range(41, 45);

    // "纯棉 T恤" in GBK, "+" for its space: the warehouse items and the near misses stay out.
    const QList<int> found{1, 6, 11, 16, 21, 26, 31, 36, 41};
    QTest::newRow("GBK keyword, any letter case")
        << 2 << post << ownTargets.at(2) << QByteArray("keyword=%B4%BF%C3%DE+T%D0%F4&pageNo=1") << 9 << u"1/1"_s
        << found;
    QTest::newRow("old style, GBK keyword")
        << 1 << post << ownTargets.at(1) << QByteArray("searchWord=%B4%BF%C3%DE+T%D0%F4&pageNum=1") << 9 << QString()
        << found;
    QTest::newRow("keyword that finds nothing")
        << 3 << post << ownTargets.at(3) << QByteArray("keyword=%CE%DE") << 0 << u"1/1"_s << QList<int>();
    QTest::newRow("old style, keyword that finds nothing")
        << 1 << post << ownTargets.at(1) << QByteArray("searchWord=%CE%DE") << 0 << QString() << QList<int>();
}

// Each page is read the way the program reads it, by its markers; no other anchor of the item links' kinds may
// appear anywhere in the page.
void TestFakeMarket::testStorefrontPages()
{
    QFETCH(int, layout);
    QFETCH(QByteArray, httpMethod);
    QFETCH(QString, target);
    QFETCH(QByteArray, form);
    QFETCH(int, count);
    QFETCH(QString, pageInfo);
    QFETCH(QList<int>, items);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(storefrontJson(), &error), qPrintable(error));

    const Answer answer = fetchPage(httpMethod, target, form);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("text/html; charset=GBK"));
    const SearchPage page = readSearchPage(answer.body, layout, m_market->baseUrl());
    QList<qint64> ids;
    for (const int k : std::as_const(items))
        ids << storefrontId(layout, k);
    QCOMPARE(page.count, count);
    QCOMPARE(page.pageInfo, pageInfo);
    QCOMPARE(page.ids, ids);
    QCOMPARE(page.anchors, ids.size());
    QCOMPARE(m_market->storefrontRequests().size(), 1);
}

void TestFakeMarket::testWebPagesFound_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");

    QTest::newRow("item page") << u"/item.htm?id=100001"_s << 200 << u"纯棉 T恤 1"_s;
    QTest::newRow("mall item page") << u"/mall/item.htm?id=300002"_s << 200 << u"纯棉 T 恤衫 2"_s;
    QTest::newRow("unknown item") << u"/item.htm?id=999"_s << 404 << QString();
    QTest::newRow("unknown storefront") << u"/shop/nosuch/search.htm"_s << 404 << QString();
    QTest::newRow("a storefront's other pages") << u"/shop/s0/item.htm"_s << 404 << QString();
}

void TestFakeMarket::testWebPagesFound()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, title);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(storefrontJson(), &error), qPrintable(error));

    const Answer answer = fetchPage("GET", target, QByteArray());
    QCOMPARE(answer.status, status);
    if (status == 200)
        QVERIFY2(answer.body.contains(QByteArray("<title>" + title.toUtf8() + "</title>")), answer.body.constData());
}

void TestFakeMarket::testItemsOnsaleGetPages_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("pageNo"); // empty: left out
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("summary"); // onsaleSummary

    QTest::newRow("first page") << u"6100big"_s << u"1"_s << u"200"_s << u"200 items 10001-10200 of 450"_s;
    QTest::newRow("second page") << u"6100big"_s << u"2"_s << u"200"_s << u"200 items 10201-10400 of 450"_s;
    QTest::newRow("last page") << u"6100big"_s << u"3"_s << u"200"_s << u"50 items 10401-10450 of 450"_s;
    QTest::newRow("past the end") << u"6100big"_s << u"4"_s << u"200"_s << u"0 items of 450"_s;
    QTest::newRow("40 a page by default") << u"6100big"_s << u"2"_s << QString() << u"40 items 10041-10080 of 450"_s;
    QTest::newRow("page 1 by default") << u"6100big"_s << QString() << u"100"_s << u"100 items 10001-10100 of 450"_s;
    QTest::newRow("another shop's session")
        << u"6100other"_s << QString() << QString() << u"1 items 30001-30001 of 1"_s;
    QTest::newRow("page_size over 200") << u"6100big"_s << u"1"_s << u"201"_s
                                        << u"error 41 isv.invalid-parameter:page_size"_s;
    QTest::newRow("page_no 0") << u"6100big"_s << u"0"_s << u"20"_s << u"error 41 isv.invalid-parameter:page_no"_s;
    QTest::newRow("no session") << QString() << u"1"_s << u"20"_s << u"error 27"_s;
}

void TestFakeMarket::testItemsOnsaleGetPages()
{
    QFETCH(QString, session);
    QFETCH(QString, pageNo);
    QFETCH(QString, pageSize);
    QFETCH(QString, summary);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(bigShopJson(), &error), qPrintable(error));

    Params own{{u"fields"_s, u"num_iid"_s}};
    if (!pageNo.isEmpty())
        own.insert(u"page_no"_s, pageNo);
    if (!pageSize.isEmpty())
        own.insert(u"page_size"_s, pageSize);
    Params params = shopParams(u"taobao.items.onsale.get"_s, session, own);
    if (session.isEmpty()) {
        params.remove(u"session"_s);
        params = signedParams(params);
    }
    QCOMPARE(onsaleSummary(send(params).body), summary);
}

// The fields asked for, unknown ones left out, in the item methods' order and escaping; the warehouse item
// between the first two on sale is skipped.
void TestFakeMarket::testItemsOnsaleGetAnswer()
{
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(bigShopJson(), &error), qPrintable(error));
    const Params own{{u"fields"_s, u"title,colour,num_iid,nick,approve_status,outer_id,price,num"_s},
                     {u"page_no"_s, u"2"_s},
                     {u"page_size"_s, u"1"_s}};
    QCOMPARE(send(shopParams(u"taobao.items.onsale.get"_s, u"6100big"_s, own)).body,
             QByteArray(xmlHead
                        + QByteArray("<items_onsale_get_response><items list=\"true\"><item>"
                                     "<approve_status>onsale</approve_status><nick>大店</nick><num>0</num>"
                                     "<num_iid>10002</num_iid><outer_id>B-2</outer_id><price>1.00</price>"
                                     "<title>杯 &amp; 碟 &lt;2&gt;</title></item></items>"
                                     "<total_results>450</total_results></items_onsale_get_response>")));
}

void TestFakeMarket::testItemsInventoryGet_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<Params>("own");
    QTest::addColumn<QString>("summary"); // onsaleSummary

    QTest::newRow("the shop's warehouse, catalogue order") << u"6100own"_s << Params() << u"2 items 401-402 of 2"_s;
    QTest::newRow("q in the title, trimmed, letter case ignored")
        << u"6100own"_s << Params{{u"q"_s, u" coaster "_s}} << u"1 items 401-401 of 1"_s;
    QTest::newRow("q leaves out items on sale")
        << u"6100own"_s << Params{{u"q"_s, u"杯垫"_s}} << u"1 items 401-401 of 1"_s;
    QTest::newRow("banner never_on_shelf")
        << u"6100own"_s << Params{{u"banner"_s, u"never_on_shelf"_s}} << u"1 items 402-402 of 1"_s;
    QTest::newRow("banner off_shelf") << u"6100own"_s << Params{{u"banner"_s, u"off_shelf"_s}}
                                      << u"1 items 401-401 of 1"_s;
    QTest::newRow("banner sold_out") << u"6100own"_s << Params{{u"banner"_s, u"sold_out"_s}}
                                     << u"1 items 402-402 of 1"_s;
    QTest::newRow("unknown banner") << u"6100own"_s << Params{{u"banner"_s, u"everything"_s}}
                                    << u"error 41 isv.invalid-parameter:banner"_s;
    QTest::newRow("a page of one") << u"6100own"_s << Params{{u"page_no"_s, u"2"_s}, {u"page_size"_s, u"1"_s}}
                                   << u"1 items 402-402 of 2"_s;
    QTest::newRow("page_size over 200") << u"6100own"_s << Params{{u"page_size"_s, u"201"_s}}
                                        << u"error 41 isv.invalid-parameter:page_size"_s;
    QTest::newRow("another shop's session") << u"6100other"_s << Params() << u"1 items 501-501 of 1"_s;
    QTest::newRow("no session") << QString() << Params() << u"error 27"_s;
}

void TestFakeMarket::testItemsInventoryGet()
{
    QFETCH(QString, session);
    QFETCH(Params, own);
    QFETCH(QString, summary);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(warehouseJson, &error), qPrintable(error));

    own.insert(u"fields"_s, u"num_iid"_s);
    Params params = shopParams(u"taobao.items.inventory.get"_s, session, own);
    if (session.isEmpty()) {
        params.remove(u"session"_s);
        params = signedParams(params);
    }
    QCOMPARE(onsaleSummary(send(params).body), summary);
}

// The fields the program asks for, in the item methods' order; times and categories only where the item has
// them.
void TestFakeMarket::testItemsInventoryGetAnswer()
{
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(warehouseJson, &error), qPrintable(error));
    const Params own{{u"fields"_s,
                      u"seller_cids,nick,approve_status,title,num,price,outer_id,num_iid,list_time,"
                      u"delist_time,valid_thru,has_showcase"_s}};
    QCOMPARE(send(shopParams(u"taobao.items.inventory.get"_s, u"6100own"_s, own)).body,
             QByteArray(xmlHead
                        + QByteArray("<items_inventory_get_response><items list=\"true\"><item>"
                                     "<approve_status>instock</approve_status>"
                                     "<delist_time>2024-03-20 20:00:00</delist_time><has_showcase>true</has_showcase>"
                                     "<list_time>2024-03-13 20:00:00</list_time><nick>本店</nick><num>18</num>"
                                     "<num_iid>401</num_iid><outer_id>K1</outer_id><price>19.90</price>"
                                     "<seller_cids>,12,</seller_cids><valid_thru>7</valid_thru>"
                                     "<title>竹编杯垫 Coaster</title></item>"
                                     "<item><approve_status>instock</approve_status><has_showcase>false</has_showcase>"
                                     "<nick>本店</nick><num>0</num><num_iid>402</num_iid><price>45.00</price>"
                                     "<valid_thru>14</valid_thru><title>棉麻桌布</title></item></items>"
                                     "<total_results>2</total_results></items_inventory_get_response>")));
}

void TestFakeMarket::testItemUpdate_data()
{
    QTest::addColumn<Params>("own");
    QTest::addColumn<QString>("answer"); // answerShape
    QTest::addColumn<QString>("after"); // list_time of 402 and 501

    const QString invalidTime = refusal(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:list_time"_s);
    QTest::newRow("the planned time is stored")
        << Params{{u"num_iid"_s, u"402"_s}, {u"list_time"_s, u"2024-06-01 09:00:00"_s}}
        << u"<item_update_response><item><num_iid>402</num_iid><modified>{time}</modified></item>"
           u"</item_update_response>"_s
        << u"402:2024-06-01 09:00:00 501:"_s;
    QTest::newRow("a time without seconds")
        << Params{{u"num_iid"_s, u"402"_s}, {u"list_time"_s, u"2024-06-01 09:00"_s}} << invalidTime << u"402: 501:"_s;
    QTest::newRow("no such day") << Params{{u"num_iid"_s, u"402"_s}, {u"list_time"_s, u"2024-02-30 09:00:00"_s}}
                                 << invalidTime << u"402: 501:"_s;
    QTest::newRow("another shop's item") << Params{{u"num_iid"_s, u"501"_s}, {u"list_time"_s, u"2024-06-01 09:00:00"_s}}
                                         << refusal(u"15"_s, u"Remote service error"_s,
                                                    u"isv.item-not-exist:invalid-numIid"_s)
                                         << u"402: 501:"_s;
    QTest::newRow("num_iid left out") << Params{{u"list_time"_s, u"2024-06-01 09:00:00"_s}}
                                      << refusal(u"40"_s, u"Missing required arguments"_s,
                                                 u"isv.missing-parameter:num_iid"_s)
                                      << u"402: 501:"_s;
}

void TestFakeMarket::testItemUpdate()
{
    QFETCH(Params, own);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QString error;
    QVERIFY2(m_market->loadCatalogueJson(warehouseJson, &error), qPrintable(error));

    const QString body = QString::fromUtf8(send(shopParams(u"taobao.item.update"_s, u"6100own"_s, own)).body);
    QVERIFY2(answerShape(answer).match(body).hasMatch(), qPrintable(body));
    const Catalogue& catalogue = m_market->catalogue();
    QCOMPARE(u"402:"_s + catalogue.findItem(402)->listTime + u" 501:"_s + catalogue.findItem(501)->listTime, after);
}

QTEST_GUILESS_MAIN(TestFakeMarket)
#include "tst_fakemarket.moc"
