#pragma once

#include "target/Formula.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The page "自定义公式": the quantity and price formulas as controls. A formula's label, edits and rounding
// buttons are enabled only while its check box is checked. The list load reads the formulas shown here,
// saved or not.
class FormulaPage : public QWidget
{
    Q_OBJECT

public:
    explicit FormulaPage(QWidget* parent);

    QuantityFormula quantity() const;
    PriceFormula price() const;
    // Shows loaded formulas; a missing setting leaves its controls as they are.
    void showFormulas(const FormulaSettings::Loaded& loaded);

signals:
    // A click on a check box or rounding button, or a change of an edit, by the user or by showFormulas.
    void edited();
    // "保存设置"
    void saveClicked();

private:
    void followChecks();

    QCheckBox* m_quantityOn;
    QLabel* m_quantityLabel;
    QDoubleSpinBox* m_quantityMultiplier;
    QSpinBox* m_quantityAddend;
    QRadioButton* m_quantityRound;
    QRadioButton* m_quantityCut;
    QCheckBox* m_priceOn;
    QLabel* m_priceLabel;
    QDoubleSpinBox* m_priceMultiplier;
    QDoubleSpinBox* m_priceAddend;
    QRadioButton* m_priceCents;
    QRadioButton* m_priceWhole;
    QRadioButton* m_priceCut;
};
