#pragma once

#include "operations/QuantityReconciliation.h"
#include "operations/RowJob.h"

#include <QSet>

class ComparisonSelectors;

// "上传最新库存到目标店铺": the checked rows' source quantities into the own shop, one
// taobao.item.quantity.update a row, full (type 1, the quantity is set) or incremental (type 2, the
// quantity is added) as the stock mode selector says. After each success the row and its TB_Object row
// take the new quantity (incremental: and bCheck 0). On the target panel with the countdown retry; no
// message at the end. Also started by the sync plan, which it then tells when it is done.
//
// An increment must never be applied twice. Every request is journaled before it leaves; a run first reads
// the shop for the account's requests whose answer never came (QuantityReconciliation), and so does the
// countdown before it sends a failed row again: a request the shop took counts as uploaded, one it never
// got goes out as usual, and a row the shop shows neither value for is not sent in this run - the user is
// told which, with the numbers.
class StockUploadJob : public RowJob
{
    Q_OBJECT

public:
    StockUploadJob(AppContext& ctx, ReportListModel& list, const ComparisonSelectors& selectors,
                   QObject* parent = nullptr);

    // The command; quiet while the sync plan runs. Returns whether the job started or waits to start.
    bool UploadClick(Origin origin = Origin::User);

    // The reading of the shop found rows it could not settle (each line names one, with its numbers).
    static QString unsettledMessage(const QStringList& lines);

    // SKUs of one item the batch method takes in one call.
    static constexpr int MaxSkusPerCall = 20;

signals:
    // Nothing was checked (the sync plan waits again).
    void nothingToUpload();

protected:
    QString nothingCheckedWarning() const override;
    void nothingChecked() override;
    QString startQuestion() const override;
    bool loadJobList() override;
    int remaining() const override;
    TopCall headCall() override;
    int percentDone() const override;
    QString firstProgressCaption() const override;
    QString progressCaption(int percent) const override;
    bool isHeld(const ListRow& row) const override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void refusedByShop(const QString& reason) override;
    void beforeRetry() override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    // A row as its request left: what its success writes.
    struct Sent
    {
        qint64 key = 0;
        QString numIid;
        QString skuId;
        qint64 quantity = 0; // the target's before the request
        qint64 sourceQuantity = 0; // what the request sets or adds
        bool incremental = false;
        bool batch = false; // sent with the item's other SKUs in one call
    };

    static qint64 quantityAfter(const Sent& sent);
    Sent sentFor(const ListRow& row, bool incremental, bool batch) const;
    // The head row and the checked rows of the same item's other SKUs that go with it in one call.
    QList<ListRow> batchOf(const ListRow& head) const;
    void applySuccess(const QString& answer);
    void settleReading(const QString& answer);
    // The shown rows of an item and SKU take the quantity the shop holds and leave the upload.
    void showApplied(const QString& numIid, const QString& skuId, qint64 quantity);
    static QString rowId(const QString& numIid, const QString& skuId) { return numIid + u'/' + skuId; }

    const ComparisonSelectors& m_selectors;
    QuantityReconciliation m_reading;
    QList<Sent> m_sent; // the rows of the request on its way, in the order of its call
    bool m_batchUpload = false; // taken when the job starts, as the stock mode
    int m_rowsBeyondRequests = 0; // rows done by batch calls beyond one a call, for the percentage
    bool m_readingOnItsWay = false; // the request on its way reads the shop
    int m_readsDone = 0;
    QSet<QString> m_held; // rows the reading could not settle, by rowId()
    QStringList m_unsettled; // their lines for the user
};
