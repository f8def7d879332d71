#include "target/Formula.h"

#include "store/Params.h"
#include "store/SqlUtil.h"

#include <QStringList>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

// A number text read in extended precision, with a decimal point whatever the process's locale says;
// nothing for a text that is not a number.
std::optional<long double> extended(const QString& text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    // A leading plus is a number's sign as the user typed it; from_chars reads only a minus.
    if (bytes.startsWith('+') && !bytes.startsWith("+-"))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    long double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const std::from_chars_result read = std::from_chars(bytes.constData(), end, value);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The largest whole quantity the formula gives: beyond it the text is left as it is, never overflowed.
constexpr long double MaxWhole = 1e18L;

// To the nearest whole number, an exact half to the even neighbour, whatever rounding mode is set.
template<typename T>
T halfEven(T value)
{
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const T rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

QString flag(bool on)
{
    return on ? u"1"_s : u"0"_s;
}

const QString QuantityDefault = u"0;1;0;1;0"_s;
const QString QuantityDescription = u"源数量启用;乘数;加数;取整;抹零"_s;
const QString PriceDefault = u"0;1;0;1;0;0"_s;
const QString PriceDescription = u"源价格启用;乘数;加数;无;取整;抹零"_s;

// addend + value * multiplier in extended precision; nothing when a number does not read.
std::optional<long double> affine(const QString& value, const QString& multiplier, const QString& addend)
{
    const std::optional<long double> v = extended(value);
    const std::optional<long double> m = extended(multiplier);
    const std::optional<long double> a = extended(addend);
    if (!v || !m || !a)
        return std::nullopt;
    return *a + *v * *m;
}

} // namespace

QString QuantityFormula::apply(const QString& quantity) const
{
    if (!on)
        return quantity;
    const std::optional<long double> v = affine(quantity, multiplier, addend);
    if (!v)
        return quantity;
    long double whole = cut ? std::trunc(*v) : halfEven(*v);
    if (whole > MaxWhole)
        return quantity;
    if (whole < 0)
        whole = 0;
    return QString::number(static_cast<qlonglong>(whole));
}

bool QuantityFormula::operator==(const QuantityFormula& other) const
{
    return on == other.on && multiplier == other.multiplier && addend == other.addend && cut == other.cut;
}

QString PriceFormula::apply(const QString& price) const
{
    if (!on)
        return price;
    const std::optional<long double> computed = affine(price, multiplier, addend);
    if (!computed)
        return price;
    double v = static_cast<double>(*computed);
    switch (rounding) {
    case Rounding::Cents:
        v = halfEven(v * 100.0) / 100.0;
        break;
    case Rounding::Whole:
        v = halfEven(v);
        break;
    case Rounding::Cut:
        v = std::trunc(v);
        break;
    }
    if (std::isnan(v) || v <= 0)
        v = 0; // also turns -0 into 0
    return QString::number(v, 'g', 15);
}

bool PriceFormula::operator==(const PriceFormula& other) const
{
    return on == other.on && multiplier == other.multiplier && addend == other.addend && rounding == other.rounding;
}

namespace FormulaSettings {

QString quantityText(const QuantityFormula& formula)
{
    return flag(formula.on) + u';' + formula.multiplier + u';' + formula.addend + u';' + flag(!formula.cut) + u';'
        + flag(formula.cut);
}

QString priceText(const PriceFormula& formula)
{
    using Rounding = PriceFormula::Rounding;
    return flag(formula.on) + u';' + formula.multiplier + u';' + formula.addend + u';'
        + flag(formula.rounding == Rounding::Cents) + u';' + flag(formula.rounding == Rounding::Whole) + u';'
        + flag(formula.rounding == Rounding::Cut);
}

QuantityFormula quantityFrom(const QString& text)
{
    const QStringList fields = text.split(u';');
    QuantityFormula formula;
    formula.on = fields.value(0) == u"1"_s;
    formula.multiplier = fields.value(1);
    formula.addend = fields.value(2);
    // Only the first rounding flag is read: anything but "1" means "抹零".
    formula.cut = fields.value(3) != u"1"_s;
    return formula;
}

PriceFormula priceFrom(const QString& text)
{
    const QStringList fields = text.split(u';');
    PriceFormula formula;
    formula.on = fields.value(0) == u"1"_s;
    formula.multiplier = fields.value(1);
    formula.addend = fields.value(2);
    if (fields.value(3) == u"1"_s)
        formula.rounding = PriceFormula::Rounding::Cents;
    else if (fields.value(4) == u"1"_s)
        formula.rounding = PriceFormula::Rounding::Whole;
    else
        formula.rounding = PriceFormula::Rounding::Cut;
    return formula;
}

Loaded load(const Params& params)
{
    Loaded loaded;
    if (!params.ParamExists(ParamNo::QuantityFormula))
        return loaded;
    loaded.hasQuantity = true;
    loaded.quantity = quantityFrom(params.GetParam(ParamNo::QuantityFormula));
    if (!params.ParamExists(ParamNo::PriceFormula))
        return loaded;
    loaded.hasPrice = true;
    loaded.price = priceFrom(params.GetParam(ParamNo::PriceFormula));
    return loaded;
}

void save(const Params& params, const QuantityFormula& quantity, const PriceFormula& price)
{
    if (!params.EnsureParam(ParamNo::QuantityFormula, QuantityDefault, QuantityDescription)
        || !params.EnsureParam(ParamNo::PriceFormula, PriceDefault, PriceDescription))
        throw SqlUtil::SqlError(u"cannot create the formula settings"_s);
    params.storeParam(ParamNo::QuantityFormula, quantityText(quantity));
    params.storeParam(ParamNo::PriceFormula, priceText(price));
}

} // namespace FormulaSettings
