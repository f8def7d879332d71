#pragma once

#include "source/ListTag.h"
#include "target/Comparison.h"

#include <QWidget>

#include <functional>

class AppContext;
class ComparisonSelectors;
class FormulaEditor;
class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class TargetArea;
class TargetDownloadByCodeJob;
class TargetDownloadByListJob;
class TargetListLoad;
struct ListRow;

// The target side of the main window: the two rows of the target toolbar (its commands and the association
// value and stock update selectors; the account bar is put at the start of the first row by the main
// window), the target page control with the target list, its options and popup menu, the formula page, and
// the two target downloads. The main window hosts the pane and puts its menu entries into the "操作(&O)"
// menu.
class TargetPane : public QWidget
{
    Q_OBJECT

public:
    TargetPane(AppContext& ctx, QWidget* parent);
    ~TargetPane() override;

    TargetArea* area() const { return m_area; }
    ComparisonSelectors& selectors() const { return *m_selectors; }
    TargetDownloadByCodeJob& downloadByCode() const { return *m_downloadByCode; }
    TargetDownloadByListJob& downloadByList() const { return *m_downloadByList; }
    // Puts a widget at the start of the first toolbar row.
    void insertLeadingWidget(QWidget* widget);

    // The entries of the "操作(&O)" menu, in their order.
    QList<QAction*> menuActions() const { return m_menuActions; }

    // The shop commands follow the login; the price update waits for a short authorization and goes with
    // the log-out.
    void setShopActionsEnabled(bool enabled);
    void setPriceUpdateEnabled(bool enabled);
    // The toolbar rows and the page control (the main window's EnableControl).
    void setControlsEnabled(bool enabled);
    // "上传最新库存到目标店铺" is enabled: a shop session is held.
    bool isUploadEnabled() const;

    // Before the main window is first shown: the option read from NM 200, the selectors and the formula
    // from their settings, the target list tab in front.
    void prepareFirstShow();
    // The trimmed text of the target keyword box.
    QString keyword() const;
    // What the controls ask the comparison for, with this keyword.
    Comparison::Options comparisonOptions(const QString& keyword) const;

    // Fills the target list for the keyword: the comparison's entry point. While a job works on the target
    // side or the warehouse list loads, the load waits for it.
    void GetData_TB_Object(const QString& keyword);
    // Chooses the view mode "仅显示有库存差异的宝贝" and loads the list with the keyword, as a click on it does.
    void showStockDifferences();

signals:
    void configListRequested(ListTag list);
    // The popup's "简易统计工具" items and "查看目标店铺当前用户所有已下载的数据".
    void totalToolRequested();
    void uniqueToolRequested();
    void downloadedDataRequested();
    // "获取短授权" was clicked.
    void shortAuthorizationRequested();
    // The shop operations of the toolbar and the menus.
    void uploadRequested();
    void priceUpdateRequested();
    void listingRequested();
    void delistingRequested();
    // The target panel's "取消", before the list is loaded again: every job on the panel lets go.
    void cancelRequested();
    // The association value was committed (also when the settings are read).
    void associationChanged(int index);

private:
    QAction* newAction(const QString& caption, const QString& name);
    QWidget* buildToolbar();
    void buildListMenu();
    void wireOptions();
    void wireFormula();
    // request asks for the change and tells whether it was committed; committedIndex is read afterwards.
    void selectorChosen(QComboBox* selector, const std::function<bool()>& request,
                        const std::function<int()>& committedIndex);
    void showAssociation(int index);
    void showStockMode(int index);
    void BusyCancelClick();
    void RefreshClick();
    void ModeClick();
    void NoShowOnlyClick(bool checked);
    void PageChange(int page);
    void showSavedFormula();
    void listLoaded(const QList<ListRow>& rows);
    void DeleteRowsClick();
    void ClearAccountClick();
    void showTotals();

    AppContext& m_ctx;
    ComparisonSelectors* m_selectors;
    FormulaEditor* m_formula;
    TargetListLoad* m_load;
    TargetDownloadByCodeJob* m_downloadByCode;
    TargetDownloadByListJob* m_downloadByList;
    QToolBar* m_firstRow = nullptr;
    QWidget* m_toolbar = nullptr;
    TargetArea* m_area = nullptr;
    QComboBox* m_uniqid = nullptr;
    QComboBox* m_upgradeStock = nullptr;
    QAction* m_otherFunctions = nullptr;
    QList<QAction*> m_shopActions;
    QAction* m_updatePrice = nullptr;
    QAction* m_upload = nullptr;
    QList<QAction*> m_menuActions;
};
