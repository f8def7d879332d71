#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Turns the item blocks of an item-list answer into SKU rows: one row per SKU, one row for an item
// without SKUs, with the colour, SKU text and article number the association value compares. The
// source and target downloads share it.
namespace ItemRows {

struct AliasEntry
{
    QString key; // property id and value id, "pid:vid"
    QString alias;
};

// property_alias split at ";": the key before each entry's second ":", the alias after it.
QList<AliasEntry> aliasTable(const QString& propertyAlias);

// The alias of the SKU's first property when the item has one, else the value of the property named
// "颜色分类" or "颜色"; empty when there is neither.
QString colourOf(const QString& propertiesName, const QList<AliasEntry>& aliases);

// With the simple option, the last property's "name:value" ("尺码:XL"); otherwise the whole text.
QString skuText(const QString& propertiesName, bool simple);

// The value of the property named "货号" (article number) in props_name.
QString oldcodeOf(const QString& propsName);

// One row as read; numbers stay text until they are stored.
struct Row
{
    QString title;
    QString oldcode;
    QString is_fenxiao;
    QString sku_properties;
    QString nick;
    QString outer_id_sku;
    QString approve_status;
    QString outer_id;
    QString color;
    QString sku;
    QString num;
    QString price;
    QString num_iid;
    QString sku_id;
};

struct Item
{
    QString num_iid;
    QString outer_id;
    QString title;
    QString nick;
    QString approve_status;
    QList<Row> rows;
};

// The items of a flattened answer, in answer order.
QList<Item> readItems(const QStringList& xmlLines, bool simpleSku);

// The columns a row is stored in, in the order of storedValues(); ownerColumn names the table's column for
// the seller (TB_Source.nick, TB_Object.UserID).
QStringList storedColumns(const QString& ownerColumn);
// The values of a row for storedColumns(), numbers converted as the store takes them. Throws
// SqlUtil::SqlError naming the field whose text is not a number.
QVariantList storedValues(const Row& row, const QString& owner);

} // namespace ItemRows
