#pragma once

#include <QString>
#include <QStringList>

// Turns a TOP answer into the flattened line list the answer parsers read, and reads item lists from it.
namespace FlattenXml {

// Raised for an answer that is not well-formed XML.
struct XmlError
{
    QString message;
};

// "item" and "sku" followed by 54 hyphens: the lines that start an item block and a SKU part.
QString itemSeparator();
QString skuSeparator();

// One line per visited node in document order: separators for item and sku, nothing for the
// containers items_list_get_response, items, list and skus, "<name>=value" for every other element
// and attribute. Throws XmlError.
QStringList FlattenXml(const QString& xml);

// The lines joined, each followed by CR LF.
QString joinLines(const QStringList& lines);

// An item block: the item's own fields first, then one part per SKU; the last part also holds the
// item's title when the item has SKUs.
struct ItemBlock
{
    QStringList parts;

    bool hasSkus() const { return parts.size() > 1; }
    QString itemPart() const { return parts.value(0); }
    QStringList skuParts() const { return parts.mid(1); }
    QString lastPart() const { return parts.value(parts.size() - 1); }
};

// The item blocks of a flattened answer, in answer order.
QList<ItemBlock> readItemBlocks(const QStringList& lines);

// The value of a field in one part: the rest of the first line that starts "<name>=".
QString fieldValue(const QString& part, const QString& name);

} // namespace FlattenXml
