#pragma once

#include "store/StagedRows.h"
#include "top/TopJob.h"

#include <QStringList>

// "下载当前店铺销售中列表": the logged-in shop's items on sale, 200 a page, into the target list. The pages
// are collected beside TB_URL and, after the last one, replace every target-list item of the current
// account (in all groups) in one transaction; a download that fails or is cancelled leaves the account's
// items as they were. New items go into the first checked group of the item-list window. A page of exactly
// 200 items asks for one more, a second later. The download goes on when its window is closed; its panel
// is the window's, with a "取消".
class OnsaleDownloadJob : public TypedJob<int>
{
    Q_OBJECT

public:
    static constexpr int PageSize = 200;

    OnsaleDownloadJob(AppContext& ctx, BusyPanel& panel, QObject* parent = nullptr);

    // The command, with the groups checked in the window's group filter: warns when none is checked,
    // asks before it deletes. Returns whether the download started or waits to start.
    bool DownloadOnsale(const QStringList& checkedGroups);

    // Items collected by this run so far.
    int stored() const { return m_stored; }

protected:
    QList<int> buildJobList() override;
    bool prepare() override;
    QString startCaption() const override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const int& page) const override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;
    void transportFailed(const QString& error) override;
    void discard() override;

private:
    StagedRows m_rows;
    qint64 m_groupId = 0;
    QString m_account;
    int m_stored = 0;
    QString m_totalResults;
};
