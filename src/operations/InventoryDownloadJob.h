#pragma once

#include "top/TopJob.h"

// "下载仓库中宝贝列表": one page of the own shop's warehouse items (taobao.items.inventory.get), which
// replaces the whole content of TB_Object_Inventory in one transaction. An error response leaves the table
// as it was. On the target panel; a transport failure ends the job with the network message.
class InventoryDownloadJob : public TypedJob<int>
{
    Q_OBJECT

public:
    explicit InventoryDownloadJob(AppContext& ctx, QObject* parent = nullptr);

    // The command: asks, then downloads the page. q is the title condition (sent trimmed, and only when
    // not empty). Returns whether the download started.
    bool inventoryClick(const QString& q, int pageNo, int pageSize);

    // Rows stored by the last download.
    int stored() const { return m_stored; }

protected:
    QList<int> buildJobList() override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const int& pageNo) const override;
    void processAnswer(const QString& answer) override;
    void finish() override;
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;

private:
    // ProcessXML_Inventory: the answer's items in place of the table's rows.
    void ProcessXML_Inventory(const QString& answer);

    QString m_q;
    int m_pageNo = 1;
    int m_pageSize = 200;
    int m_stored = 0;
};
