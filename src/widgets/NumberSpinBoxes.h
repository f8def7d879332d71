#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// Spin boxes that read what a seller types as TypedNumber does: "1,5" is one and a half (shown as "1.50"
// once the box is left), full-width digits are digits, and a character that can never make a number is not
// taken at all. Qt's own boxes follow the locale, whose group separator they skip ("1,5" became 15).
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
};

class WholeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};
