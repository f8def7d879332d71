#pragma once

#include <QTabWidget>

class QCheckBox;
class QLabel;
class QRadioButton;
class ReportListModel;

// The target page control of the main window: the target list with its options, the formula page,
// the warehouse page and the advanced options.
class TargetArea : public QTabWidget
{
    Q_OBJECT

public:
    enum Page { TargetListPage = 0, SkuSyncPage, FormulaPage, WarehousePage, AdvancedPage };

    explicit TargetArea(QWidget* parent);

    ReportListModel* targetModel() const { return m_targetModel; }
    ReportListModel* inventoryModel() const { return m_inventoryModel; }

    // Captions of the two difference modes and of the page for the stock update mode.
    void ShowHideObjectOption(int stockMode, const QColor& incrementalColour);

    QCheckBox* noShowOnlyOption() const { return m_noShowOnly; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* updateLabel() const { return m_updateTime; }

private:
    QWidget* buildTargetPage();
    QWidget* buildFormulaPage();
    QWidget* buildWarehousePage();
    QWidget* buildAdvancedPage();

    ReportListModel* m_targetModel;
    ReportListModel* m_inventoryModel;
    QWidget* m_optionsBar = nullptr;
    QRadioButton* m_diffMode = nullptr;
    QRadioButton* m_sameMode = nullptr;
    QCheckBox* m_noShowOnly = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_updateTime = nullptr;
};
