#pragma once

#include "source/IdBatch.h"
#include "store/StagedRows.h"
#include "top/TopJob.h"

class ComparisonSelectors;

// One merchant code of the download by code: one items.custom.get request.
struct MerchantCode
{
    QString outerId;

    bool operator==(const MerchantCode& other) const { return outerId == other.outerId; }
};

// Job A, "使用源店铺配置下载目标店铺宝贝列表": the own shop's items asked for by merchant code, one code a
// request, the codes taken from the source side. The rows of the current account are collected beside
// TB_Object and replace them, with the update time, in one transaction after the last answer; a download
// that stops early leaves the last complete one in place. On the target panel, with the immediate retry.
class TargetDownloadByCodeJob : public TypedJob<MerchantCode>
{
    Q_OBJECT

public:
    TargetDownloadByCodeJob(AppContext& ctx, const ComparisonSelectors& selectors, QObject* parent = nullptr);

    RunCounts runCounts() const override { return m_counts; }

    // The command: the checks and the question, then the job. Returns whether it started or waits to
    // start.
    bool Download_InitData();

protected:
    QList<MerchantCode> buildJobList() override;
    bool prepare() override;
    QString startCaption() const override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const MerchantCode& entry) const override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    // The answers go to staged rows no list shows; finish() puts them in place.
    StoreWrites::Tables writesWhileRunning() const override { return StoreWrites::Other; }
    StoreWrites::Tables writesAtFinish() const override { return StoreWrites::TargetRows | StoreWrites::Other; }
    QString errorPrefix(const QString& reason) const override;
    void discard() override;

private:
    // The command's checks and question.
    bool confirmed();

    const ComparisonSelectors& m_selectors;
    StagedRows m_rows;
    QString m_account; // the account the run downloads
    RunCounts m_counts;
};

// Job B, "使用目标店铺配置下载目标店铺宝贝列表": the items of the target item list, 20 ids a request, each
// checked to belong to the current account; replacement codes at the end. Staged like job A; on the target
// panel, with the countdown retry.
class TargetDownloadByListJob : public TypedJob<IdBatch>
{
    Q_OBJECT

public:
    explicit TargetDownloadByListJob(AppContext& ctx, QObject* parent = nullptr);

    RunCounts runCounts() const override { return m_counts; }

    // "下载目标宝贝时，不下载主商家编码" (not stored; the target pane keeps it current).
    void setNoOuterId(bool on) { m_noOuterId = on; }

    // The command: the checks and the question, then the job. Returns whether it started or waits to
    // start.
    bool DownloadByList();

protected:
    QList<IdBatch> buildJobList() override;
    bool prepare() override;
    QString startCaption() const override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const IdBatch& entry) const override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    // The answers go to staged rows no list shows; finish() puts them in place.
    StoreWrites::Tables writesWhileRunning() const override { return StoreWrites::Other; }
    StoreWrites::Tables writesAtFinish() const override { return StoreWrites::TargetRows | StoreWrites::Other; }
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;
    void discard() override;

private:
    // The command's checks and question; they read the ids the run asks for.
    bool confirmed();
    void applyReplacementCodes();

    StagedRows m_rows;
    QString m_account;
    RunCounts m_counts;
    QStringList m_ids; // read by the command before its question
    QString m_seller; // the seller nick last read from the answers
    bool m_noOuterId = false;
};
