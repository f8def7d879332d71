#pragma once

#include <QObject>

class AppContext;
class ComparisonSelectors;
class ListingJob;
class PriceUpdateJob;
class ReportListModel;
class StockUndoJob;
class StockUploadJob;

// The jobs that change the own shop from the checked rows of the target list: stock upload, price
// update, listing and delisting; and the undo of the newest stock upload. Each reloads the list when it is done; the target panel's "取消" is
// theirs as well.
class ShopOperations : public QObject
{
    Q_OBJECT

public:
    ShopOperations(AppContext& ctx, ReportListModel& targetList, const ComparisonSelectors& selectors,
                   QObject* parent = nullptr);

    StockUploadJob& upload() const { return *m_upload; }
    PriceUpdateJob& priceUpdate() const { return *m_priceUpdate; }
    ListingJob& listing() const { return *m_listing; }
    ListingJob& delisting() const { return *m_delisting; }
    StockUndoJob& undo() const { return *m_undo; }

    void UploadClick();
    void updatepriceClick();
    void listingClick();
    void delistingClick();
    // The target panel's "取消": an answer on its way is still applied, nothing more is sent.
    void cancel();

signals:
    // A job is done: the target list shows the store again.
    void listReloadRequested();

private:
    StockUploadJob* m_upload;
    PriceUpdateJob* m_priceUpdate;
    ListingJob* m_listing;
    ListingJob* m_delisting;
    StockUndoJob* m_undo;
};
