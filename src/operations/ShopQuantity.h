#pragma once

#include <QString>

#include <optional>

// Reads a quantity out of a taobao.items.list.get answer.
namespace ShopQuantity {

// The quantity of the SKU skuId of item numIid (of the item itself when skuId is empty); nothing when
// the answer does not list it. Throws FlattenXml::XmlError for an answer that is not well-formed.
std::optional<qint64> of(const QString& answer, const QString& numIid, const QString& skuId);

} // namespace ShopQuantity
