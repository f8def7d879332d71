#include "target/FormulaPage.h"

#include "widgets/NumberSpinBoxes.h"
#include "widgets/WidgetUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
QDoubleSpinBox* decimalEdit(QWidget* parent, const QString& name, double value)
{
    auto* edit = named(new DecimalSpinBox(parent), name);
    edit->setDecimals(2);
    edit->setRange(-999999.99, 999999.99);
    edit->setValue(value);
    return edit;
}

// The text an edit stores: "1.20", "-0.01".
QString decimalText(const QDoubleSpinBox* edit)
{
    return QString::number(edit->value(), 'f', 2);
}
} // namespace

FormulaPage::FormulaPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"_FormulaPage"_s);
    auto* grid = new QGridLayout(this);

    m_quantityOn = named(new QCheckBox(u"源数量  ="_s, this), u"_chkDigit"_s);
    m_quantityLabel = named(new QLabel(u"源数量 ×               +"_s, this), u"_DigitLabel"_s);
    m_quantityMultiplier = decimalEdit(this, u"_Digit_MValue"_s, 1);
    m_quantityAddend = named(new WholeSpinBox(this), u"_Digit_SValue"_s);
    m_quantityAddend->setRange(-999999, 999999);
    m_quantityRound = named(new QRadioButton(u"取整(四舍五入)"_s, this), u"chkDigit01"_s);
    m_quantityCut = named(new QRadioButton(u"抹零"_s, this), u"chkdigit02"_s);
    m_quantityRound->setChecked(true);
    auto* quantityRounding = new QButtonGroup(this);
    quantityRounding->addButton(m_quantityRound);
    quantityRounding->addButton(m_quantityCut);
    grid->addWidget(m_quantityOn, 0, 0);
    grid->addWidget(m_quantityLabel, 0, 1);
    grid->addWidget(m_quantityMultiplier, 0, 2);
    grid->addWidget(m_quantityAddend, 0, 3);
    grid->addWidget(m_quantityRound, 0, 4);
    grid->addWidget(m_quantityCut, 0, 5);

    m_priceOn = named(new QCheckBox(u"源价格  ="_s, this), u"_chkPrice"_s);
    m_priceLabel = named(new QLabel(u"源价格 ×               +"_s, this), u"_PriceLabel"_s);
    m_priceMultiplier = decimalEdit(this, u"_Price_MValue"_s, 1);
    m_priceAddend = decimalEdit(this, u"_Price_SValue"_s, 0);
    m_priceCents = named(new QRadioButton(u"无"_s, this), u"chkPrice01"_s);
    m_priceWhole = named(new QRadioButton(u"取整(四舍五入)"_s, this), u"chkPrice02"_s);
    m_priceCut = named(new QRadioButton(u"抹零"_s, this), u"chkPrice03"_s);
    m_priceCents->setChecked(true);
    auto* priceRounding = new QButtonGroup(this);
    int column = 4;
    for (QRadioButton* radio : {m_priceCents, m_priceWhole, m_priceCut}) {
        priceRounding->addButton(radio);
        grid->addWidget(radio, 1, column++);
    }
    grid->addWidget(m_priceOn, 1, 0);
    grid->addWidget(m_priceLabel, 1, 1);
    grid->addWidget(m_priceMultiplier, 1, 2);
    grid->addWidget(m_priceAddend, 1, 3);

    auto* save = named(new QPushButton(u"保存设置"_s, this), u"RzBitBtn1"_s);
    grid->addWidget(save, 2, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(7, 1);

    for (QCheckBox* box : {m_quantityOn, m_priceOn})
        connect(box, &QCheckBox::toggled, this, &FormulaPage::followChecks);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_quantityOn, m_priceOn, m_quantityRound, m_quantityCut, m_priceCents, m_priceWhole, m_priceCut})
        connect(button, &QAbstractButton::toggled, this, &FormulaPage::edited);
    for (QDoubleSpinBox* edit : {m_quantityMultiplier, m_priceMultiplier, m_priceAddend})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &FormulaPage::edited);
    connect(m_quantityAddend, &QSpinBox::valueChanged, this, &FormulaPage::edited);
    connect(save, &QPushButton::clicked, this, &FormulaPage::saveClicked);
    followChecks();
}

void FormulaPage::followChecks()
{
    const bool quantity = m_quantityOn->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_quantityLabel, m_quantityMultiplier, m_quantityAddend,
                                                            m_quantityRound, m_quantityCut})
        control->setEnabled(quantity);
    const bool price = m_priceOn->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_priceLabel, m_priceMultiplier, m_priceAddend,
                                                            m_priceCents, m_priceWhole, m_priceCut})
        control->setEnabled(price);
}

QuantityFormula FormulaPage::quantity() const
{
    return {m_quantityOn->isChecked(), decimalText(m_quantityMultiplier), QString::number(m_quantityAddend->value()),
            m_quantityCut->isChecked()};
}

PriceFormula FormulaPage::price() const
{
    PriceFormula formula{m_priceOn->isChecked(), decimalText(m_priceMultiplier), decimalText(m_priceAddend),
                         PriceFormula::Rounding::Cents};
    if (m_priceWhole->isChecked())
        formula.rounding = PriceFormula::Rounding::Whole;
    else if (m_priceCut->isChecked())
        formula.rounding = PriceFormula::Rounding::Cut;
    return formula;
}

void FormulaPage::showFormulas(const FormulaSettings::Loaded& loaded)
{
    if (loaded.hasQuantity) {
        const QuantityFormula& q = loaded.quantity;
        m_quantityOn->setChecked(q.on);
        m_quantityMultiplier->setValue(q.multiplier.toDouble());
        m_quantityAddend->setValue(qRound(q.addend.toDouble()));
        (q.cut ? m_quantityCut : m_quantityRound)->setChecked(true);
    }
    if (loaded.hasPrice) {
        const PriceFormula& p = loaded.price;
        m_priceOn->setChecked(p.on);
        m_priceMultiplier->setValue(p.multiplier.toDouble());
        m_priceAddend->setValue(p.addend.toDouble());
        switch (p.rounding) {
        case PriceFormula::Rounding::Cents:
            m_priceCents->setChecked(true);
            break;
        case PriceFormula::Rounding::Whole:
            m_priceWhole->setChecked(true);
            break;
        case PriceFormula::Rounding::Cut:
            m_priceCut->setChecked(true);
            break;
        }
    }
}
