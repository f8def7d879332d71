#include "ItemXml.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

FieldSelection FieldSelection::fromParameter(const QString& fields)
{
    FieldSelection selection;
    for (const QString& part : fields.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        selection.m_all = false;
        if (name == u"sku"_s || name == u"skus"_s)
            selection.m_allSku = true;
        else if (name.startsWith(u"sku."_s))
            selection.m_sku.insert(name.mid(4));
        else
            selection.m_item.insert(name);
    }
    return selection;
}

void ItemXml::write(XmlAnswer& answer, const Item& item, const FieldSelection& fields)
{
    const auto text = [&](const QString& name, const QString& value) {
        if (fields.item(name) && !value.isEmpty())
            answer.element(name, value);
    };
    answer.open(u"item"_s);
    text(u"approve_status"_s, item.approveStatus);
    text(u"delist_time"_s, item.delistTime);
    text(u"has_showcase"_s, item.hasShowcase ? u"true"_s : u"false"_s);
    text(u"is_fenxiao"_s, item.isFenxiao ? u"1"_s : u"0"_s);
    text(u"list_time"_s, item.listTime);
    if (fields.named(u"modified"_s))
        answer.element(u"modified"_s, item.modified);
    text(u"nick"_s, item.nick);
    text(u"num"_s, QString::number(item.num));
    text(u"num_iid"_s, QString::number(item.numIid));
    text(u"outer_id"_s, item.outerId);
    text(u"price"_s, item.price);
    text(u"property_alias"_s, item.propertyAlias);
    text(u"props_name"_s, item.propsName);
    text(u"seller_cids"_s, item.sellerCids);
    text(u"valid_thru"_s, QString::number(item.validThru));
    if (fields.anySku() && !item.skus.isEmpty()) {
        answer.open(u"skus"_s, true);
        for (const Sku& sku : item.skus)
            writeSku(answer, sku, fields);
        answer.close();
    }
    text(u"title"_s, item.title);
    answer.close();
}

void ItemXml::writeList(XmlAnswer& answer, const QList<const Item*>& items, const FieldSelection& fields)
{
    if (items.isEmpty())
        return;
    answer.open(u"items"_s, true);
    for (const Item* item : items)
        write(answer, *item, fields);
    answer.close();
}

void ItemXml::writeSku(XmlAnswer& answer, const Sku& sku, const FieldSelection& fields)
{
    const auto text = [&](const QString& name, const QString& value) {
        if (fields.sku(name) && !value.isEmpty())
            answer.element(name, value);
    };
    answer.open(u"sku"_s);
    text(u"outer_id"_s, sku.outerId);
    text(u"price"_s, sku.price);
    text(u"properties"_s, sku.properties);
    text(u"properties_name"_s, sku.propertiesName);
    text(u"quantity"_s, QString::number(sku.quantity));
    text(u"sku_id"_s, QString::number(sku.skuId));
    answer.close();
}

} // namespace fakemarket
