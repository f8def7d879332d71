#pragma once

#include "operations/InventoryRowJob.h"

// "执行商品计划上架": the planned listing time of each checked warehouse row sent to the shop
// (taobao.item.update with list_time), which then lists the item at that time. Rows without a planned time
// are unchecked before the job starts. After each success the row's planned time becomes its listing time,
// in the list and in TB_Object_Inventory. No retry.
class PlannedListingJob : public InventoryRowJob
{
    Q_OBJECT

public:
    PlannedListingJob(AppContext& ctx, ReportListModel& list, QObject* parent = nullptr);

    // The command; returns whether the job started.
    bool planuploadClick();

protected:
    QString nothingCheckedWarning() const override;
    QString startQuestion() const override;
    void beforeRowsTaken() override;
    bool prepare() override;
    QString firstProgressCaption() const override;
    QString startCaption() const override;
    QString progressCaption(int percent) const override;
    bool settledWithoutRequest() override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;

private:
    QString m_account; // the shop the run sends to
    // The row as its request left: what its success writes.
    qint64 m_sentKey = 0;
    QString m_sentTime;
};
