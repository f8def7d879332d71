#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The association value (关联值): which columns pair a target SKU row with a source SKU row.
namespace AssociationValue {

inline constexpr int Count = 9;

// The nine captions of the selector, by index.
const QStringList& captions();
QString caption(int index);

// The key expression on the columns of table alias `alias` ("b" for a source row): the plain
// concatenation of the option's columns.
QString keyExpression(int index, const QString& alias);
// Association values are one value whatever the ASCII letter case ("A01" and "a01"), as the store's text
// columns compare: comparableKey() is the key expression for SQL's GROUP BY, IN and =, foldedKey() is
// the same in code. Every place that pairs, counts or groups association values uses these two.
QString comparableKey(int index, const QString& alias);
QString foldedKey(QString value);
bool sameKey(const QString& a, const QString& b);
// The join condition that pairs a target row "a" with a source row "b": every column of the option
// equal, and for most options the leading column of the target row not empty.
QString joinCondition(int index);

// The status-bar tip naming the committed association value.
QString tipText(int index);

// Selector tint: one colour while index 0 is committed, another for any other index. Shared by the
// stock-update selector.
QColor selectorTint(int index);

// Index stored as text (NM 9999); a damaged value gives 0.
int indexFromSetting(const QString& value);

} // namespace AssociationValue

// The stock update mode: "1.全量" replaces the target quantity, "2.增量" adds to it.
namespace StockUpdateMode {
inline constexpr int Full = 0;
inline constexpr int Incremental = 1;
const QStringList& captions();
int indexFromSetting(const QString& value);
} // namespace StockUpdateMode
