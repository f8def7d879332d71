#pragma once

#include "operations/RowJob.h"

class ComparisonSelectors;

// "上传最新库存到目标店铺": the checked rows' source quantities into the own shop, one
// taobao.item.quantity.update a row, full (type 1, the quantity is set) or incremental (type 2, the
// quantity is added) as the stock mode selector says. After each success the row and its TB_Object row
// take the new quantity (incremental: and bCheck 0). On the target panel with the countdown retry; no
// message at the end. Also started by the sync plan, which it then tells when it is done.
//
// An increment must never be applied twice: the requests go out once on the wire, and before the
// countdown sends an incremental row again the job reads the SKU's quantity in the shop. Unchanged: sent
// again. Already raised by the increment: the lost answer's work is done, the row counts as uploaded.
// Anything else (a sale meanwhile, say): nothing is sent again and the job stops with the quantities.
class StockUploadJob : public RowJob
{
    Q_OBJECT

public:
    StockUploadJob(AppContext& ctx, ReportListModel& list, const ComparisonSelectors& selectors,
                   QObject* parent = nullptr);

    // The command; quiet while the sync plan runs. Returns whether the job started or waits to start.
    bool UploadClick(Origin origin = Origin::User);

signals:
    // Nothing was checked (the sync plan waits again).
    void nothingToUpload();

protected:
    QString nothingCheckedWarning() const override;
    void nothingChecked() override;
    QString startQuestion() const override;
    QString firstProgressCaption() const override;
    QString progressCaption(int percent) const override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void beforeRetry() override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    // The row as its request left: what its success writes.
    struct Sent
    {
        qint64 key = 0;
        QString numIid;
        QString skuId;
        QString title;
        qint64 quantity = 0; // the target's before the request
        qint64 sourceQuantity = 0; // what the request sets or adds
        bool incremental = false;
    };

    qint64 quantityAfter(const Sent& sent) const;
    void applySuccess(const Sent& sent);
    void checkLostAnswer(const QString& answer);

    const ComparisonSelectors& m_selectors;
    Sent m_sent;
    bool m_checking = false; // the request on its way reads the quantity in the shop
};
