#pragma once

#include "common/ReportListModel.h"
#include "store/ListQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The two hand-made lists that can stand in for the source: the custom price list (main merchant code →
// price, TB_Source_Price) and the custom stock list (main merchant code, colour, size, SKU merchant code,
// article number → quantity, TB_Source_Stock). Their store side: the list query, the import's row, cell
// edits, the merge of duplicate stock rows and clearing. Every value is a bound parameter; failures throw
// SqlUtil::SqlError.
class CustomList
{
public:
    enum class Kind { Price, Stock };

    // List columns: "序号" first, then the stored values.
    enum PriceColumn { PriceNumber, PriceCode, PriceValue };
    enum StockColumn { StockNumber, StockCode, StockColor, StockSize, StockSkuCode, StockArticle, StockQuantity };

    // Beyond anything the marketplace takes: a price above, or a quantity further from zero, is refused.
    static constexpr double MaxPrice = 100000000.00;
    static constexpr qint64 MaxQuantity = 999999999;
    static QString priceRangeText();
    static QString quantityRangeText();

    CustomList(QSqlDatabase db, Kind kind);

    Kind kind() const { return m_kind; }
    QString table() const;

    // The rows containing the keyword (price list: in the main merchant code; stock list: in the code, the
    // colour, the size or the SKU code), in store order. notInTargetOf (price list): only codes that no
    // target row of that account has; empty for all.
    ListQuery rowsQuery(const QString& keyword, const QString& notInTargetOf = QString()) const;
    // A list row of the query; its "序号" is numbered (numberRows) after the fill.
    ListRow readRow(const QSqlQuery& record) const;

    // The import: fields a line must have, and the values of one line's fields as stored. Throws
    // SqlUtil::SqlError for a field the store cannot take (a price or quantity that is not a number, or one
    // out of range).
    int fieldCount() const;
    QVariantList importValues(const QStringList& fields) const;
    QString insertSql() const;
    void deleteAll() const;

    // One cell typed by the user, its text as the list shows it afterwards; a column without a store
    // column (the number) is refused with an empty optional.
    QString storeColumn(int column) const;
    void updateCell(qint64 key, int column, const QString& text) const;

    // Stock list: one row per distinct code, colour, size, SKU code and article number, quantities summed.
    // Rows whose sum would pass MaxQuantity stay as they are; returns how many such groups were kept.
    int mergeDuplicates() const;

private:
    QSqlDatabase m_db;
    Kind m_kind;
};
