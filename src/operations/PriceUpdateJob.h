#pragma once

#include "operations/RowJob.h"

// "上传更新商品价格": the checked rows' source prices into the own shop, one request a row:
// taobao.item.sku.price.update for a SKU row (with item_price when the item has two SKUs in stock or
// more), taobao.item.price.update for an item without SKUs. Needs the short authorization. No retry: a
// transport failure ends the job. A row the job timer sends is unchecked before its request leaves.
class PriceUpdateJob : public RowJob
{
    Q_OBJECT

public:
    PriceUpdateJob(AppContext& ctx, ReportListModel& list, QObject* parent = nullptr);

    // The item_price a SKU row sends: empty for none. inStock: the item's rows of the account with a
    // quantity; atPrice: those of them at the row's current price.
    static QString itemPriceFor(int inStock, int atPrice, const QString& currentPrice, const QString& newPrice);

protected:
    QString nothingCheckedWarning() const override;
    QString startQuestion() const override;
    QString firstProgressCaption() const override;
    QString progressCaption(int percent) const override;
    void beforeTimedSend() override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    qint64 m_sentKey = 0;
    QString m_sentNumIid;
    QString m_sentPrice;
};
