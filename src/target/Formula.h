#pragma once

#include <QString>

class Params;

// The quantity formula: shown source quantity = source quantity × multiplier + addend, rounded (exact
// halves to the even neighbour) or cut toward zero, never below 0.
struct QuantityFormula
{
    bool on = false;
    QString multiplier = QStringLiteral("1"); // as the edit shows it
    QString addend = QStringLiteral("0");
    bool cut = false; // false: "取整(四舍五入)", true: "抹零"

    // The quantity the list shows for a source quantity; the text itself while the formula is off or
    // when it is not a number.
    QString apply(const QString& quantity) const;

    bool operator==(const QuantityFormula& other) const;
};

// The price formula: shown source price = source price × multiplier + addend, to the cent or to whole units.
struct PriceFormula
{
    enum class Rounding { Cents, Whole, Cut }; // "无", "取整(四舍五入)", "抹零"

    bool on = false;
    QString multiplier = QStringLiteral("1");
    QString addend = QStringLiteral("0");
    Rounding rounding = Rounding::Cents;

    // The price the list shows for a source price: at most 15 significant digits in their shortest form
    // ("13.57", "14"), 0 for a negative or undefined result; the text itself while the formula is off or
    // when it is not a number.
    QString apply(const QString& price) const;

    bool operator==(const PriceFormula& other) const;
};

// The stored forms: NM 30 "on;multiplier;addend;round;cut" and NM 31 "on;multiplier;addend;none;round;cut".
namespace FormulaSettings {

QString quantityText(const QuantityFormula& formula);
QString priceText(const PriceFormula& formula);
QuantityFormula quantityFrom(const QString& text);
PriceFormula priceFrom(const QString& text);

struct Loaded
{
    bool hasQuantity = false; // NM 30 exists
    bool hasPrice = false; // NM 31 exists (read only when NM 30 does)
    QuantityFormula quantity;
    PriceFormula price;
};
// GetFormula: what the settings hold.
Loaded load(const Params& params);
// SetFormula: creates missing rows and stores both; throws SqlUtil::SqlError.
void save(const Params& params, const QuantityFormula& quantity, const PriceFormula& price);

} // namespace FormulaSettings
