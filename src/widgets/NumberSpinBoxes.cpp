#include "widgets/NumberSpinBoxes.h"

#include "common/TypedNumber.h"

#include <QLocale>

namespace {
// The typed number without the box's prefix and suffix ("50%" → "50").
QString bare(const QString& prefix, const QString& suffix, QString text)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text;
}

// Within the range: taken. Beyond it: refused when more typing can only move it further away (too many
// digits, a sign the range does not have), else left to be completed ("0" in a box starting at 1 may become 10).
QValidator::State inRange(double value, double minimum, double maximum)
{
    if (value >= minimum && value <= maximum)
        return QValidator::Acceptable;
    if ((value > maximum && value > 0) || (value < minimum && value < 0))
        return QValidator::Invalid;
    return QValidator::Intermediate;
}

QValidator::State stateOf(const TypedNumber::Reading& reading, int decimals, double minimum, double maximum)
{
    switch (reading.state) {
    case TypedNumber::Reading::State::Incomplete:
        return QValidator::Intermediate;
    case TypedNumber::Reading::State::Refused:
        return QValidator::Invalid;
    case TypedNumber::Reading::State::Number:
        break;
    }
    if (reading.decimals > decimals)
        return QValidator::Invalid;
    return inRange(reading.value, minimum, maximum);
}
} // namespace

DecimalSpinBox::DecimalSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // Values are shown with "." as the program stores them, whatever the user's locale.
    setLocale(QLocale::c());
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const TypedNumber::Reading reading = TypedNumber::read(bare(prefix(), suffix(), input));
    return stateOf(reading, decimals(), minimum(), maximum());
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return TypedNumber::read(bare(prefix(), suffix(), text)).value;
}

WholeSpinBox::WholeSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setLocale(QLocale::c());
}

QValidator::State WholeSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const TypedNumber::Reading reading = TypedNumber::read(bare(prefix(), suffix(), input));
    // A whole number box takes no decimal places at all: "1,5" is refused, never 15 or 1.
    return stateOf(reading, 0, minimum(), maximum());
}

int WholeSpinBox::valueFromText(const QString& text) const
{
    return int(TypedNumber::read(bare(prefix(), suffix(), text)).value);
}
