#pragma once

#include <QTabWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ReportListModel;

// The target page control of the main window: the target list with its options, the formula page,
// the warehouse page (given by its owner) and the advanced options.
class TargetArea : public QTabWidget
{
    Q_OBJECT

public:
    enum Page { TargetListPage = 0, SkuSyncPage, FormulaPage, WarehousePage, AdvancedPage };

    explicit TargetArea(QWidget* parent);

    ReportListModel* targetModel() const { return m_targetModel; }
    // Puts the warehouse page in its place between the formula and the advanced options.
    void setWarehousePage(QWidget* page);

    // Captions of the two difference modes and of the page for the stock update mode.
    void ShowHideObjectOption(int stockMode, const QColor& incrementalColour);

    QCheckBox* noShowOnlyOption() const { return m_noShowOnly; }
    QLineEdit* keywordEdit() const { return m_keyword; }
    // "登录时检查 淘宝证书 Appkey  权限"
    QCheckBox* checkLoginOption() const { return m_checkLogin; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* updateLabel() const { return m_updateTime; }

private:
    QWidget* buildTargetPage();
    QWidget* buildFormulaPage();
    QWidget* buildAdvancedPage();

    ReportListModel* m_targetModel;
    QWidget* m_optionsBar = nullptr;
    QRadioButton* m_diffMode = nullptr;
    QRadioButton* m_sameMode = nullptr;
    QCheckBox* m_noShowOnly = nullptr;
    QLineEdit* m_keyword = nullptr;
    QCheckBox* m_checkLogin = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_updateTime = nullptr;
};
