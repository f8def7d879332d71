#pragma once

#include <QTabWidget>

class FormulaPage;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportListModel;
class ReportListView;
class TintedTabBar;

// The target page control of the main window: the target list with its options, the formula page,
// the warehouse page (given by its owner) and the advanced options.
class TargetArea : public QTabWidget
{
    Q_OBJECT

public:
    enum Page { TargetListPage = 0, SkuSyncPage, FormulaPage, WarehousePage, AdvancedPage };

    explicit TargetArea(QWidget* parent);

    ReportListModel* targetModel() const { return m_targetModel; }
    ReportListView* targetView() const { return m_targetView; }
    ::FormulaPage* formulaPage() const { return m_formulaPage; }
    // Puts the warehouse page in its place between the formula and the advanced options.
    void setWarehousePage(QWidget* page);

    // Captions of the two difference modes and of the page, and the colour of the options bar and the page's
    // tab, for the stock update mode.
    void ShowHideObjectOption(int stockMode, const QColor& incrementalColour);

    // The nine view-mode buttons, by the ids of Comparison::ViewMode.
    QButtonGroup* modeGroup() const { return m_modes; }
    // "只显示差异"
    QCheckBox* priceDifferencesOption() const { return m_showPrice; }
    QCheckBox* noShowOnlyOption() const { return m_noShowOnly; }
    QCheckBox* batchUploadOption() const { return m_batchUpload; }
    QLineEdit* keywordEdit() const { return m_keyword; }
    QPushButton* searchButton() const { return m_search; }
    // "下载目标宝贝时，不下载主商家编码" and "忽略关联值检查"
    QCheckBox* noOuterIdOption() const { return m_noOuterId; }
    QCheckBox* ignoreCheckOption() const { return m_ignoreCheck; }
    // "登录时检查 淘宝证书 Appkey  权限"
    QCheckBox* checkLoginOption() const { return m_checkLogin; }
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* updateLabel() const { return m_updateTime; }

private:
    QWidget* buildTargetPage();
    QWidget* buildAdvancedPage();

    ReportListModel* m_targetModel;
    TintedTabBar* m_tabBar = nullptr;
    ReportListView* m_targetView = nullptr;
    ::FormulaPage* m_formulaPage = nullptr;
    QButtonGroup* m_modes = nullptr;
    QCheckBox* m_showPrice = nullptr;
    QPushButton* m_search = nullptr;
    QCheckBox* m_noOuterId = nullptr;
    QCheckBox* m_ignoreCheck = nullptr;
    QWidget* m_optionsBar = nullptr;
    QRadioButton* m_diffMode = nullptr;
    QRadioButton* m_sameMode = nullptr;
    QCheckBox* m_noShowOnly = nullptr;
    QCheckBox* m_batchUpload = nullptr;
    QLineEdit* m_keyword = nullptr;
    QCheckBox* m_checkLogin = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_updateTime = nullptr;
};
