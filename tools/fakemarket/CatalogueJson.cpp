#include "CatalogueJson.h"

#include "TopGateway.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace fakemarket {

std::optional<Catalogue> CatalogueJson::parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    CatalogueJson reader;
    Catalogue catalogue;
    bool ok = false;
    if (parseError.error != QJsonParseError::NoError)
        reader.fail(u"JSON error at offset %1: %2"_s.arg(parseError.offset).arg(parseError.errorString()));
    else if (!document.isObject())
        reader.fail(u"the catalogue must be a JSON object"_s);
    else
        ok = reader.readCatalogue(document.object(), catalogue);
    if (!ok) {
        if (error)
            *error = reader.m_error;
        return std::nullopt;
    }
    return catalogue;
}

std::optional<Catalogue> CatalogueJson::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + u": "_s + file.errorString();
        return std::nullopt;
    }
    QString parseError;
    auto catalogue = parse(file.readAll(), &parseError);
    if (!catalogue && error)
        *error = path + u": "_s + parseError;
    return catalogue;
}

Catalogue CatalogueJson::sample()
{
    QFile file(u":/fakemarket/sample-catalogue.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fakemarket: the sample catalogue resource is missing");
    QString error;
    auto catalogue = parse(file.readAll(), &error);
    if (!catalogue)
        qFatal("fakemarket: the sample catalogue is invalid: %s", qPrintable(error));
    return *catalogue;
}

bool CatalogueJson::readCatalogue(const QJsonObject& root, Catalogue& catalogue)
{
    QJsonArray apps, shops, sessions, accounts;
    if (!readArray(root, u"apps"_s, QString(), apps) || !readArray(root, u"shops"_s, QString(), shops)
        || !readArray(root, u"sessions"_s, QString(), sessions) || !readArray(root, u"accounts"_s, QString(), accounts))
        return false;

    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString where = u"apps[%1]"_s.arg(i);
        App app;
        if (!readText(apps.at(i).toObject(), u"app_key"_s, where, app.key, true)
            || !readText(apps.at(i).toObject(), u"secret"_s, where, app.secret, true))
            return false;
        catalogue.addApp(app);
    }

    for (qsizetype i = 0; i < shops.size(); ++i) {
        Shop shop;
        if (!readShop(shops.at(i).toObject(), u"shops[%1]"_s.arg(i), shop))
            return false;
        if (catalogue.findShop(shop.nick))
            return fail(u"shops[%1]: a shop named %2 is already listed"_s.arg(i).arg(shop.nick));
        if (catalogue.findStorefront(shop.storefront.path))
            return fail(u"shops[%1].storefront: path %2 is already used"_s.arg(i).arg(shop.storefront.path));
        catalogue.shops().append(shop);
    }

    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const QString where = u"sessions[%1]"_s.arg(i);
        const QJsonObject object = sessions.at(i).toObject();
        Session session;
        if (!readText(object, u"session"_s, where, session.session, true)
            || !readText(object, u"nick"_s, where, session.nick, true)
            || !readFlag(object, u"short_authorization"_s, where, session.shortAuthorization))
            return false;
        catalogue.addSession(session);
    }

    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const QString where = u"accounts[%1]"_s.arg(i);
        const QJsonObject object = accounts.at(i).toObject();
        Account account;
        if (!readText(object, u"user_name"_s, where, account.userName, true)
            || !readText(object, u"password"_s, where, account.password, true)
            || !readText(object, u"nick"_s, where, account.nick)
            || !readFlag(object, u"captcha"_s, where, account.plan.captcha)
            || !readFlag(object, u"phone_check"_s, where, account.plan.phoneCheck)
            || !readFlag(object, u"authorization"_s, where, account.plan.authorization)
            || !readText(object, u"error_description"_s, where, account.plan.errorDescription))
            return false;
        if (account.nick.isEmpty())
            account.nick = account.userName;
        catalogue.addAccount(account);
    }
    return true;
}

bool CatalogueJson::readShop(const QJsonObject& object, const QString& where, Shop& shop)
{
    QString type = u"taobao"_s;
    if (!readText(object, u"nick"_s, where, shop.nick, true) || !readText(object, u"type"_s, where, type))
        return false;
    if (type == u"tmall"_s)
        shop.type = Shop::Type::Tmall;
    else if (type != u"taobao"_s)
        return fail(where + u": type must be \"taobao\" or \"tmall\""_s);

    if (object.contains(u"storefront"_s)
        && !readStorefront(object.value(u"storefront"_s), where + u".storefront"_s, shop.storefront))
        return false;

    QJsonArray items;
    if (!readArray(object, u"items"_s, where, items))
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item item;
        item.nick = shop.nick;
        if (!readItem(items.at(i).toObject(), where + u".items[%1]"_s.arg(i), item))
            return false;
        shop.items.append(item);
    }
    return true;
}

bool CatalogueJson::readStorefront(const QJsonValue& value, const QString& where, Storefront& storefront)
{
    if (!value.isObject())
        return fail(where + u" must be an object"_s);
    const QJsonObject object = value.toObject();
    if (!readText(object, u"path"_s, where, storefront.path, true))
        return false;
    // One path segment, so that /shop/PATH/search.htm and /shop/PATH/ tell the shop apart without decoding.
    for (const QChar c : std::as_const(storefront.path)) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_' && c != u'.')
            return fail(where + u": path may hold only ASCII letters, digits, '-', '_' and '.'"_s);
    }
    const QJsonValue layout = object.value(u"layout"_s);
    const int number = layout.toInt(-1);
    if (!layout.isDouble() || layout.toDouble() != number || number < 0 || number > 3)
        return fail(where + u": layout must be 0, 1, 2 or 3"_s);
    storefront.layout = Storefront::Layout(number);
    return true;
}

bool CatalogueJson::readItem(const QJsonObject& object, const QString& where, Item& item)
{
    item.approveStatus = u"onsale"_s;
    if (!readId(object, u"num_iid"_s, where, item.numIid) || !readText(object, u"title"_s, where, item.title, true)
        || !readText(object, u"outer_id"_s, where, item.outerId)
        || !readText(object, u"approve_status"_s, where, item.approveStatus)
        || !readText(object, u"price"_s, where, item.price, true)
        || !readFlag(object, u"is_fenxiao"_s, where, item.isFenxiao)
        || !readText(object, u"props_name"_s, where, item.propsName)
        || !readText(object, u"property_alias"_s, where, item.propertyAlias)
        || !readText(object, u"seller_cids"_s, where, item.sellerCids)
        || !readTime(object, u"list_time"_s, where, item.listTime)
        || !readTime(object, u"delist_time"_s, where, item.delistTime)
        || !readCount(object, u"valid_thru"_s, where, item.validThru)
        || !readFlag(object, u"has_showcase"_s, where, item.hasShowcase))
        return false;
    if (item.approveStatus != u"onsale"_s && item.approveStatus != u"instock"_s)
        return fail(where + u": approve_status must be \"onsale\" or \"instock\""_s);
    if (m_numIids.contains(item.numIid))
        return fail(where + u": num_iid %1 is already used"_s.arg(item.numIid));
    m_numIids.insert(item.numIid);

    QJsonArray skus;
    if (!readArray(object, u"skus"_s, where, skus))
        return false;
    int skuQuantity = 0;
    for (qsizetype i = 0; i < skus.size(); ++i) {
        Sku sku;
        sku.price = item.price;
        if (!readSku(skus.at(i).toObject(), where + u".skus[%1]"_s.arg(i), sku))
            return false;
        skuQuantity += sku.quantity;
        item.skus.append(sku);
    }
    item.num = skuQuantity;
    return readCount(object, u"num"_s, where, item.num);
}

bool CatalogueJson::readSku(const QJsonObject& object, const QString& where, Sku& sku)
{
    if (!readId(object, u"sku_id"_s, where, sku.skuId)
        || !readText(object, u"properties"_s, where, sku.properties, true)
        || !readText(object, u"properties_name"_s, where, sku.propertiesName)
        || !readCount(object, u"quantity"_s, where, sku.quantity) || !readText(object, u"price"_s, where, sku.price)
        || !readText(object, u"outer_id"_s, where, sku.outerId))
        return false;
    if (m_skuIds.contains(sku.skuId))
        return fail(where + u": sku_id %1 is already used"_s.arg(sku.skuId));
    m_skuIds.insert(sku.skuId);
    return true;
}

bool CatalogueJson::readArray(const QJsonObject& object, const QString& key, const QString& where, QJsonArray& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail((where.isEmpty() ? key : where + u"."_s + key) + u" must be an array"_s);
    out = value.toArray();
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!out.at(i).isObject())
            return fail((where.isEmpty() ? key : where + u"."_s + key) + u"[%1] must be an object"_s.arg(i));
    }
    return true;
}

bool CatalogueJson::readText(const QJsonObject& object, const QString& key, const QString& where, QString& out,
                             bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            return fail(where + u": "_s + key + u" is missing"_s);
        return true;
    }
    // Prices especially must stay text: a JSON number would lose "12.50"'s trailing zero.
    if (!value.isString())
        return fail(where + u": "_s + key + u" must be a string"_s);
    out = value.toString();
    if (required && out.isEmpty())
        return fail(where + u": "_s + key + u" is empty"_s);
    return true;
}

bool CatalogueJson::readId(const QJsonObject& object, const QString& key, const QString& where, qint64& out)
{
    const QJsonValue value = object.value(key);
    bool ok = false;
    if (value.isString()) {
        out = value.toString().toLongLong(&ok);
    } else if (value.isDouble()) {
        out = value.toInteger();
        ok = value.toDouble() == double(out);
    }
    if (!ok || out <= 0)
        return fail(where + u": "_s + key + u" must be a positive whole number"_s);
    return true;
}

bool CatalogueJson::readCount(const QJsonObject& object, const QString& key, const QString& where, int& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    const int count = value.toInt(-1);
    if (!value.isDouble() || count < 0)
        return fail(where + u": "_s + key + u" must be a whole number, 0 or more"_s);
    out = count;
    return true;
}

bool CatalogueJson::readTime(const QJsonObject& object, const QString& key, const QString& where, QString& out)
{
    if (!readText(object, key, where, out))
        return false;
    if (!out.isEmpty() && !TopGateway::isTimestamp(out))
        return fail(where + u": "_s + key + u" must be a time yyyy-MM-dd HH:mm:ss"_s);
    return true;
}

bool CatalogueJson::readFlag(const QJsonObject& object, const QString& key, const QString& where, bool& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (value.isBool())
        out = value.toBool();
    else if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
        out = value.toDouble() == 1;
    else
        return fail(where + u": "_s + key + u" must be 0, 1, true or false"_s);
    return true;
}

bool CatalogueJson::fail(const QString& message)
{
    m_error = message;
    return false;
}

} // namespace fakemarket
