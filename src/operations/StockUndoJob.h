#pragma once

#include "operations/QuantityReconciliation.h"
#include "store/SendJournal.h"
#include "top/TopJob.h"

// One request of the undo: a reading of the shop for requests whose answer never came, or the quantity a
// SKU had before the upload.
struct UndoStep
{
    bool reading = false;
    SendJournal::Entry entry; // the upload's request that is taken back

    bool operator==(const UndoStep& other) const { return reading == other.reading && entry.id == other.entry.id; }
};

// "撤销本次库存上传": the quantities the newest stock upload of the account found in the shop before it, sent
// back as full updates (taobao.item.quantity.update, type 1) for every request of the run the shop took.
// Journaled like any upload, as a run that undoes the other; like the upload it first reads the shop for the
// account's requests whose answer never came. On the target panel; a transport failure ends it with the
// network message (what it sent stays journaled, and the next upload reads the shop for it).
class StockUndoJob : public TypedJob<UndoStep>
{
    Q_OBJECT

public:
    explicit StockUndoJob(AppContext& ctx, QObject* parent = nullptr);

    // The command: asks, then undoes the run. Returns whether the job started or waits to start.
    bool undo(qint64 runId);

protected:
    QList<UndoStep> buildJobList() override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const UndoStep& step) const override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void refusedByShop(const QString& reason) override;
    void finish() override;
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;

private:
    // The upload's requests the shop took, as undo steps.
    QList<UndoStep> undoSteps() const;
    QString now() const;

    QuantityReconciliation m_reading;
    qint64 m_undoOf = 0;
    qint64 m_runId = 0; // the undo's own run, begun with its first request
    qint64 m_entry = 0; // the journal entry of the request on its way
    QString m_account;
};
