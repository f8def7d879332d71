#pragma once

#include "source/IdBatch.h"
#include "store/StagedRows.h"
#include "top/TopJob.h"

// Downloads the stock and prices of every checked item of the source list, 20 item ids per request, on
// the source busy panel. The rows are collected beside TB_Source and replace it, together with the
// download time, in one transaction after the last answer; a download that fails, gives up or is
// cancelled leaves the last complete download in place.
class SourceDownloadJob : public TypedJob<IdBatch>
{
    Q_OBJECT

public:
    explicit SourceDownloadJob(AppContext& ctx, QObject* parent = nullptr);

    RunCounts runCounts() const override { return m_counts; }
    // The warning naming stored ids that are no item numbers, left out of the download.
    static QString skippedIdsText(const QStringList& ids);

protected:
    QList<IdBatch> buildJobList() override;
    bool prepare() override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const IdBatch& entry) const override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    // The answers go to staged rows no list shows; finish() puts them in place.
    StoreWrites::Tables writesWhileRunning() const override { return StoreWrites::Other; }
    StoreWrites::Tables writesAtFinish() const override { return StoreWrites::SourceRows | StoreWrites::Other; }
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;
    void discard() override;

private:
    void applyCustomCodes();

    StagedRows m_rows;
    RunCounts m_counts;
};
