#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppContext;
class InventoryDownloadJob;
class InventoryList;
class ListNowJob;
class PlannedListingJob;
class QButtonGroup;
class QCheckBox;
class QDate;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class ReportListModel;
class ReportListView;

// The warehouse tab of the target page control: the download of the items waiting in the warehouse, their
// list beside the custom lists or the source item list, and their listing at once or at planned times. Its
// shop commands wait for a login.
class WarehousePane : public QWidget
{
    Q_OBJECT

public:
    WarehousePane(AppContext& ctx, QWidget* parent);
    ~WarehousePane() override;

    ReportListModel* inventoryModel() const { return m_inventoryModel; }
    InventoryList& inventoryList() const { return *m_list; }
    InventoryDownloadJob& downloadJob() const { return *m_download; }
    PlannedListingJob& plannedListingJob() const { return *m_planned; }
    ListNowJob& listNowJob() const { return *m_listNow; }

    // The planned listing starts today at 08:00 and ends at 22:00.
    void prepareFirstShow(const QDate& today);
    void setShopActionsEnabled(bool enabled);
    // The tab came to the front: the list shows the store with the keyword.
    void pageShown();
    // The target panel's "取消": a request on its way is still applied, nothing more is sent.
    void cancelJobs();

private:
    void buildListMenu();
    // A slot that runs a command changing the list, unless a job or a load holds it.
    std::function<void()> edit(std::function<void()> command);
    // GetData_TB_Object_inventory with the controls' choices and this keyword.
    void refresh(const QString& keyword);
    QString keyword() const;
    void associationClicked();
    void RzToolButton3Click();
    // A number box holding a text it could not read: told, and true.
    bool refusesTypedNumbers();
    void DeleteClick();
    void ClearPlannedClick();

    AppContext& m_ctx;
    ReportListModel* m_inventoryModel;
    InventoryList* m_list;
    InventoryDownloadJob* m_download;
    PlannedListingJob* m_planned;
    ListNowJob* m_listNow;
    ReportListView* m_view = nullptr;
    QLineEdit* m_q = nullptr;
    QSpinBox* m_pageNo = nullptr;
    QSpinBox* m_pageSize = nullptr;
    QLineEdit* m_keyword = nullptr;
    QButtonGroup* m_joins = nullptr;
    QCheckBox* m_onlyOnSale = nullptr;
    QDateTimeEdit* m_plannedStart = nullptr;
    QTimeEdit* m_plannedEnd = nullptr;
    QSpinBox* m_interval = nullptr;
    QLabel* m_count = nullptr;
    QList<QWidget*> m_shopControls;
};
