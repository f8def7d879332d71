#pragma once

#include "operations/InventoryRowJob.h"

#include <QSet>

// "执行商品立刻上架": the items of the checked warehouse rows put on sale at once
// (taobao.item.update.listing with the row's quantity). After each success the row says "销售中" and the
// item's rows leave TB_Object_Inventory. An item shown in several rows (through an association) is sent
// once; its other checked rows are marked without a request. No retry; quiet while the sync plan runs.
class ListNowJob : public InventoryRowJob
{
    Q_OBJECT

public:
    ListNowJob(AppContext& ctx, ReportListModel& list, QObject* parent = nullptr);

    // The command; returns whether the job started.
    bool onsaleUploadClick();

protected:
    QString nothingCheckedWarning() const override;
    QString startQuestion() const override;
    bool loadJobList() override;
    QString firstProgressCaption() const override;
    QString startCaption() const override;
    QString progressCaption(int percent) const override;
    bool settledWithoutRequest() override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    // The JobRow row marked on sale, and the item's rows gone from the store.
    void markListed(const QString& numIid);

    QSet<QString> m_sentItems;
    QString m_sentNumIid;
};
