/*
 * Builds the SKU rows of item-list answers. readItems walks the flattened item blocks and copies
 * the item-level fields into a base row. It then adds either that row alone, with the item's num
 * and price, or one copy per SKU part carrying that SKU's properties, code, colour, SKU text,
 * quantity, price and id. colourOf resolves the first property through the alias table that
 * aliasTable builds from property_alias, while skuText and oldcodeOf cut pieces out of the
 * property texts. storedColumns and storedValues give the column list and the value list in the
 * same order, so a caller can bind one to the other.
 */
#include "source/ItemRows.h"

#include "store/SqlUtil.h"
#include "top/FlattenXml.h"
#include "top/TopText.h"

using namespace Qt::StringLiterals;

namespace ItemRows {
namespace {
// The text before the second ":", or empty when there is no second ":".
QString beforeSecondColon(const QString& text)
{
    // NthCharPos gives a 1-based position: in "a:b:c" the second colon is at 4, so left(3) is
    // "a:b"; a result that is not positive yields an empty text.
    const int at = TopText::NthCharPos(2, u':', text);
    return at > 0 ? text.left(at - 1) : QString();
}
} // namespace

QList<AliasEntry> aliasTable(const QString& propertyAlias)
{
    QList<AliasEntry> table;
    // Each ";"-separated entry such as "1627207:28320:Black" gives key "1627207:28320" and alias
    // "Black". An entry with fewer than two colons keeps its whole text as the alias under an
    // empty key.
    for (const QString& entry : TopText::SplitList(propertyAlias, u";"_s)) {
        const int at = TopText::NthCharPos(2, u':', entry);
        if (at > 0)
            table.append({entry.left(at - 1).trimmed(), entry.mid(at)});
        else
            table.append({QString(), entry});
    }
    return table;
}

QString colourOf(const QString& propertiesName, const QList<AliasEntry>& aliases)
{
    // The appended ";" closes the last property, so TextBetween below can also find a value that
    // stands at the very end.
    const QString named = propertiesName + u';';
    // The text before the second colon of the whole text is the first property's "pid:vid", which
    // is looked up in the alias table without regard to case.
    const QString key = beforeSecondColon(named).trimmed();
    QString colour = key;
    for (const AliasEntry& entry : aliases) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            colour = entry.alias;
            break;
        }
    }
    colour.remove(u'\n');
    // Without a matching alias, the colour is still the "pid:vid" key, and its colon sends it
    // here; an alias that itself holds a colon comes here too. A "颜色分类" value is preferred to a
    // "颜色" value.
    if (colour.contains(u':')) {
        colour = TopText::TextBetween(named, u"颜色分类:"_s, u";"_s);
        if (colour.isEmpty())
            colour = TopText::TextBetween(named, u"颜色:"_s, u";"_s);
    }
    return colour;
}

QString skuText(const QString& propertiesName, bool simple)
{
    if (!simple)
        return propertiesName;
    // Example: "20509:28315:尺码:XL" has 3 colons. The second one sits just before "尺码", and mid
    // from its 1-based position starts right after it, giving "尺码:XL".
    const int colons = TopText::CountText(u":"_s, propertiesName);
    return propertiesName.mid(TopText::NthCharPos(colons - 1, u':', propertiesName));
}

QString oldcodeOf(const QString& propsName)
{
    return TopText::TextBetween(propsName + u';', u"货号:"_s, u";"_s);
}

QList<Item> readItems(const QStringList& xmlLines, bool simpleSku)
{
    using FlattenXml::fieldValue;
    QList<Item> items;
    for (const FlattenXml::ItemBlock& block : FlattenXml::readItemBlocks(xmlLines)) {
        // Item-level fields come from itemPart, except the title, which is read from lastPart.
        const QString own = block.itemPart();
        Item item;
        item.num_iid = fieldValue(own, u"num_iid"_s);
        item.outer_id = fieldValue(own, u"outer_id"_s);
        item.nick = fieldValue(own, u"nick"_s);
        item.approve_status = fieldValue(own, u"approve_status"_s);
        item.title = fieldValue(block.lastPart(), u"title"_s);
        const QList<AliasEntry> aliases = aliasTable(fieldValue(own, u"property_alias"_s));
        // A missing is_fenxiao becomes "0", so storedValues can convert it as a whole number.
        QString isFenxiao = fieldValue(own, u"is_fenxiao"_s);
        if (isFenxiao.isEmpty())
            isFenxiao = u"0"_s;

        // Every row of this item starts as a copy of this base, so SKU rows only overwrite their
        // SKU-specific fields.
        Row base;
        base.title = item.title;
        base.oldcode = oldcodeOf(fieldValue(own, u"props_name"_s));
        base.is_fenxiao = isFenxiao;
        base.nick = item.nick;
        base.approve_status = item.approve_status;
        base.outer_id = item.outer_id;
        base.num_iid = item.num_iid;

        // An item without SKUs stores one row with the item's own num and price. SKU rows take the
        // quantity and price of their own SKU part instead.
        if (!block.hasSkus()) {
            Row row = base;
            row.num = fieldValue(own, u"num"_s);
            row.price = fieldValue(own, u"price"_s);
            item.rows.append(row);
        } else {
            for (const QString& part : block.skuParts()) {
                const QString propertiesName = fieldValue(part, u"properties_name"_s);
                Row row = base;
                row.sku_properties = fieldValue(part, u"properties"_s);
                row.outer_id_sku = fieldValue(part, u"outer_id"_s);
                row.color = colourOf(propertiesName, aliases);
                row.sku = skuText(propertiesName, simpleSku);
                row.num = fieldValue(part, u"quantity"_s);
                row.price = fieldValue(part, u"price"_s);
                row.sku_id = fieldValue(part, u"sku_id"_s);
                item.rows.append(row);
            }
        }
        items.append(item);
    }
    return items;
}

QStringList storedColumns(const QString& ownerColumn)
{
    // ownerColumn sits fifth, matching owner's place in storedValues. Changing either order puts
    // every stored value into the wrong column.
    return {u"title"_s, u"oldcode"_s, u"is_fenxiao"_s, u"sku_properties"_s, ownerColumn, u"outer_id_sku"_s,
            u"approve_status"_s, u"outer_id"_s, u"color"_s, u"sku"_s, u"num"_s, u"price"_s, u"num_iid"_s, u"sku_id"_s};
}

QVariantList storedValues(const Row& row, const QString& owner)
{
    // Only is_fenxiao, num and price are converted; any of them that is not a number throws here,
    // naming its field.
    return {row.title,
            row.oldcode,
            SqlUtil::wholeNumber(row.is_fenxiao, u"is_fenxiao"_s),
            row.sku_properties,
            owner,
            row.outer_id_sku,
            row.approve_status,
            row.outer_id,
            row.color,
            row.sku,
            SqlUtil::wholeNumber(row.num, u"num"_s),
            SqlUtil::money(row.price, u"price"_s),
            row.num_iid,
            row.sku_id};
}

} // namespace ItemRows
