#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Reads a quantity out of a taobao.items.list.get answer.
namespace ShopQuantity {

// The quantity of the SKU skuId of item numIid (of the item itself when skuId is empty); nothing when
// the answer does not list it. Throws FlattenXml::XmlError for an answer that is not well-formed.
std::optional<qint64> of(const QString& answer, const QString& numIid, const QString& skuId);

// Everything an answer lists of the items' stock.
struct Listed
{
    QHash<QString, qint64> quantities; // by key(numIid, skuId): each item's num (skuId empty), each SKU's quantity
    QHash<QString, QString> modified; // by numIid: when the seller last changed the item, as the shop says
};
// Throws FlattenXml::XmlError for an answer that is not well-formed.
Listed all(const QString& answer);
QString key(const QString& numIid, const QString& skuId);
// The fields of a reading: the quantities and the item's last change, nothing else.
QString readingFields();

} // namespace ShopQuantity
