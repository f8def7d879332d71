#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// Spin boxes that read what a seller types as TypedNumber does: "1,5" is one and a half (shown as "1.50"
// once the box is left), full-width digits are digits. Qt's own boxes follow the locale, whose group
// separator they skip ("1,5" became 15), and drop a key they cannot use, so a typed "1 5" or "1,5" in a
// whole-number box ended as 15 or 1 without a word.
//
// Here nothing typed is dropped: a text that is no number for the box ("1 5", "1,5" where only whole numbers
// go, too many decimals, out of range) stays in the box as typed, marked, and the box keeps its last value.
// refusal() tells why; whoever saves the boxes asks NumberBoxes::refusalWithin() first and refuses to save.
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    // Qt's own fixup drops the locale's group separator: "1,5" became 15. Nothing typed is changed here.
    void fixup(QString& input) const override;
    // Why the shown text is not the box's value; empty when it is.
    QString refusal() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class WholeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
    QString refusal() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

namespace NumberBoxes {
// The first number box under parent that holds a refused text: its message ("\"1,5\"不是整数."), and the box is
// given the focus. Empty when every box holds a number: then each has taken what is typed in it.
QString refusalWithin(const QWidget* parent);
} // namespace NumberBoxes
