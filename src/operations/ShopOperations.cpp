#include "operations/ShopOperations.h"

#include "common/AppContext.h"
#include "operations/ListingJob.h"
#include "operations/PriceUpdateJob.h"
#include "operations/StockUndoJob.h"
#include "operations/StockUploadJob.h"

ShopOperations::ShopOperations(AppContext& ctx, ReportListModel& targetList, const ComparisonSelectors& selectors,
                               QObject* parent)
    : QObject(parent)
    , m_upload(new StockUploadJob(ctx, targetList, selectors, this))
    , m_priceUpdate(new PriceUpdateJob(ctx, targetList, this))
    , m_listing(new ListingJob(ctx, targetList, ListingJob::Kind::Listing, this))
    , m_delisting(new ListingJob(ctx, targetList, ListingJob::Kind::Delisting, this))
    , m_undo(new StockUndoJob(ctx, this))
{
    for (TopJob* job : std::initializer_list<TopJob*>{m_upload, m_priceUpdate, m_listing, m_delisting, m_undo})
        connect(job, &TopJob::completed, this, &ShopOperations::listReloadRequested);
}

void ShopOperations::UploadClick()
{
    m_upload->UploadClick();
}

void ShopOperations::updatepriceClick()
{
    m_priceUpdate->start();
}

void ShopOperations::listingClick()
{
    m_listing->start();
}

void ShopOperations::delistingClick()
{
    m_delisting->start();
}

void ShopOperations::cancel()
{
    m_upload->cancel();
    m_priceUpdate->cancel();
    m_listing->cancel();
    m_delisting->cancel();
    m_undo->cancel();
}
