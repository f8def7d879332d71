#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// Turns a TOP answer into the flattened line list the answer parsers read, and reads item lists from it.
namespace FlattenXml {

// Raised for an answer that is not well-formed XML. what() is the message in UTF-8.
struct XmlError : std::exception
{
    explicit XmlError(QString message);
    const char* what() const noexcept override { return m_what.constData(); }

    QString message;

private:
    QByteArray m_what;
};

// "item" and "sku" followed by 54 hyphens: the lines that start an item block and a SKU part.
QString itemSeparator();
QString skuSeparator();

// One line per visited node in document order: separators for item and sku, nothing for the
// containers items_list_get_response, items, list and skus, "<name>=value" for every other element
// and attribute. Line breaks inside a value are removed, so that no value can begin a line of its own
// and pass for another field or a separator. Throws XmlError.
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

// The item blocks of a flattened answer, in answer order. Separators are whole lines: a value that
// merely contains one starts nothing.
QList<ItemBlock> readItemBlocks(const QStringList& lines);

// The value of a field in one part: the rest of the first line that starts "<name>=".
QString fieldValue(const QString& part, const QString& name);

} // namespace FlattenXml
