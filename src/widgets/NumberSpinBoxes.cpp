#include "widgets/NumberSpinBoxes.h"

#include "common/TypedNumber.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

using namespace Qt::StringLiterals;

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

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

struct Judgement
{
    QValidator::State state = QValidator::Intermediate;
    QString refusal; // why a complete text is not taken
};

// Acceptable: the value. Intermediate without a refusal: not finished yet ("", "-"). Intermediate with a
// refusal: kept as typed and refused when saved. Never Invalid: no key is dropped.
Judgement judge(const QString& typed, int decimals, double minimum, double maximum)
{
    const TypedNumber::Reading reading = decimals == 0 ? TypedNumber::readWhole(typed) : TypedNumber::read(typed);
    switch (reading.state) {
    case TypedNumber::Reading::State::Incomplete:
        return {QValidator::Intermediate, QString()};
    case TypedNumber::Reading::State::Refused:
        return {QValidator::Intermediate, reading.message + u'.'};
    case TypedNumber::Reading::State::Number:
        break;
    }
    const QString quoted = u"\""_s + typed.trimmed() + u'"';
    if (reading.decimals > decimals)
        return {QValidator::Intermediate, quoted + u"最多只能有 "_s + QString::number(decimals) + u" 位小数."_s};
    if (reading.value < minimum || reading.value > maximum)
        return {QValidator::Intermediate,
                quoted + u"超出范围("_s + number(minimum, decimals) + u" 到 "_s + number(maximum, decimals) + u")."_s};
    return {QValidator::Acceptable, QString()};
}

// Leaving a box whose text is refused keeps the text (Qt would put the last value back without a word) and
// marks the box.
void mark(QAbstractSpinBox* box, const QString& refusal)
{
    box->setToolTip(refusal);
    box->setStyleSheet(refusal.isEmpty() ? QString() : u"QAbstractSpinBox { color: #c00000; }"_s);
}

bool keepRefusedText(QAbstractSpinBox* box, QLineEdit* edit, const QString& refusal, QFocusEvent* event)
{
    mark(box, refusal);
    if (refusal.isEmpty())
        return false;
    QCoreApplication::sendEvent(edit, event);
    return true;
}

// Enter in a box whose text is refused keeps the text too, and goes on to the dialog's default button, whose
// save then says why.
bool passRefusedEnter(QAbstractSpinBox* box, const QString& refusal, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    mark(box, refusal);
    if (refusal.isEmpty())
        return false;
    event->ignore();
    return true;
}
} // namespace

DecimalSpinBox::DecimalSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // Values are shown with "." as the program stores them, whatever the user's locale.
    setLocale(QLocale::c());
    // The value follows a finished text (Enter, leaving the box), not each key: "1 5" typed must not leave 1.
    setKeyboardTracking(false);
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    return judge(bare(prefix(), suffix(), input), decimals(), minimum(), maximum()).state;
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return TypedNumber::read(bare(prefix(), suffix(), text)).value;
}

void DecimalSpinBox::fixup(QString& input) const
{
    Q_UNUSED(input);
}

QString DecimalSpinBox::refusal() const
{
    return judge(bare(prefix(), suffix(), text()), decimals(), minimum(), maximum()).refusal;
}

void DecimalSpinBox::focusOutEvent(QFocusEvent* event)
{
    if (keepRefusedText(this, lineEdit(), refusal(), event))
        QWidget::focusOutEvent(event);
    else
        QDoubleSpinBox::focusOutEvent(event);
}

WholeSpinBox::WholeSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setLocale(QLocale::c());
    setKeyboardTracking(false);
}

QValidator::State WholeSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    return judge(bare(prefix(), suffix(), input), 0, minimum(), maximum()).state;
}

int WholeSpinBox::valueFromText(const QString& text) const
{
    return int(TypedNumber::read(bare(prefix(), suffix(), text)).value);
}

void WholeSpinBox::fixup(QString& input) const
{
    Q_UNUSED(input);
}

QString WholeSpinBox::refusal() const
{
    return judge(bare(prefix(), suffix(), text()), 0, minimum(), maximum()).refusal;
}

void DecimalSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!passRefusedEnter(this, refusal(), event))
        QDoubleSpinBox::keyPressEvent(event);
}

void WholeSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!passRefusedEnter(this, refusal(), event))
        QSpinBox::keyPressEvent(event);
}

void WholeSpinBox::focusOutEvent(QFocusEvent* event)
{
    if (keepRefusedText(this, lineEdit(), refusal(), event))
        QWidget::focusOutEvent(event);
    else
        QSpinBox::focusOutEvent(event);
}

namespace NumberBoxes {

QString refusalWithin(const QWidget* parent)
{
    for (QAbstractSpinBox* box : parent->findChildren<QAbstractSpinBox*>()) {
        QString refusal;
        if (auto* decimal = qobject_cast<DecimalSpinBox*>(box))
            refusal = decimal->refusal();
        else if (auto* whole = qobject_cast<WholeSpinBox*>(box))
            refusal = whole->refusal();
        if (!refusal.isEmpty()) {
            box->setFocus();
            box->selectAll();
            return refusal;
        }
    }
    // Every text is a number: the boxes take what is typed even while one still has the focus (a tool button
    // takes none when clicked).
    for (QAbstractSpinBox* box : parent->findChildren<QAbstractSpinBox*>()) {
        if (qobject_cast<DecimalSpinBox*>(box) || qobject_cast<WholeSpinBox*>(box))
            box->interpretText();
    }
    return QString();
}

} // namespace NumberBoxes
