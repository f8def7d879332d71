#pragma once

#include "operations/RowJob.h"

#include <QSet>

// "执行商品上架" / "执行商品下架": the items of the checked rows put on sale or taken off sale, one request an
// item and account; the item's other checked rows are marked without a request. Listing sends the item's
// total quantity in the store. Every TB_Object row of the item takes the new approve_status. No retry.
class ListingJob : public RowJob
{
    Q_OBJECT

public:
    enum class Kind { Listing, Delisting };

    ListingJob(AppContext& ctx, ReportListModel& list, Kind kind, QObject* parent = nullptr);

protected:
    QString nothingCheckedWarning() const override;
    QString startQuestion() const override;
    QString firstProgressCaption() const override;
    QString progressCaption(int percent) const override;
    bool loadJobList() override;
    bool settledWithoutRequest() override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    bool listing() const { return m_kind == Kind::Listing; }
    // The account and item of a row: one request each per job.
    static QString sentKey(const ListRow& row);
    // The status cell of the JobRow row and approve_status of every row of its item.
    void markDone(const QString& numIid);

    Kind m_kind;
    QSet<QString> m_sentItems;
    QString m_sentNumIid;
};
