#pragma once

#include "top/TopJob.h"

// Downloads the stock and prices of every checked item of the source list into TB_Source, 20 item ids
// per request, on the first busy panel.
class SourceDownloadJob : public TopJob
{
    Q_OBJECT

public:
    static constexpr int IdsPerRequest = 20;

    explicit SourceDownloadJob(AppContext& ctx, QObject* parent = nullptr);

    // The work list: the checked source rows' trimmed ids, 20 to an entry, in store order.
    static QStringList jobListFor(const QStringList& numIids);

signals:
    // The rows are stored: the lists are to be refilled.
    void listsToRefresh();
    // The job ended while a sync plan runs: the plan goes on (upload or wait) instead of a message.
    void handedToSyncPlan();

protected:
    QStringList buildJobList() override;
    void prepare() override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const QString& entry) const override;
    bool processAnswer() override;
    void finish() override;
    QString errorPrefix(const QString& reason) const override;

private:
    void applyCustomCodes();
};
