#pragma once

#include <QList>
#include <QWidget>

class QDate;
class QDateTimeEdit;
class QTimeEdit;
class ReportListModel;

// The warehouse tab of the target page control: the download of the items waiting in the warehouse, their
// list, and the planned listing times. Its shop commands wait for a login.
class WarehousePane : public QWidget
{
    Q_OBJECT

public:
    explicit WarehousePane(QWidget* parent);

    ReportListModel* inventoryModel() const { return m_inventoryModel; }

    // The planned listing starts today at 08:00 and ends at 22:00.
    void prepareFirstShow(const QDate& today);
    void setShopActionsEnabled(bool enabled);

private:
    ReportListModel* m_inventoryModel;
    QDateTimeEdit* m_plannedStart = nullptr;
    QTimeEdit* m_plannedEnd = nullptr;
    QList<QWidget*> m_shopControls;
};
