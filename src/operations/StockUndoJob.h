#pragma once

#include "operations/QuantityReconciliation.h"
#include "store/SendJournal.h"
#include "top/TopJob.h"

// One request of the undo.
struct UndoStep
{
    enum class Kind {
        Reading, // the shop read for the account's requests whose answer never came
        Checking, // the shop read for the quantities the upload left
        Undo, // the quantity a SKU had before the upload, sent back
    };
    Kind kind = Kind::Reading;
    QString numIids; // Checking: the items read
    SendJournal::Entry entry; // Undo: the upload's request that is taken back

    bool operator==(const UndoStep& other) const
    {
        return kind == other.kind && numIids == other.numIids && entry.id == other.entry.id;
    }
};

// "撤销本次库存上传": the quantities the newest stock upload of the account found in the shop before it, sent
// back as full updates (taobao.item.quantity.update, type 1) for the requests of the run the shop took.
// Only a SKU that still holds what the upload left is taken back: the shop is read first, and a quantity
// that has moved since (a sale, say) is left as it is and named to the user - a sale is never undone.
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
    // The readings of the shop for the upload's requests it took.
    QList<UndoStep> checkingSteps();
    // The items of a checking step read: the SKUs that still hold what the upload left go back.
    void checked(const QString& answer, const QString& numIids);
    QString now() const;

    QuantityReconciliation m_reading;
    qint64 m_undoOf = 0;
    qint64 m_runId = 0; // the undo's own run, begun with its first request
    qint64 m_entry = 0; // the journal entry of the request on its way
    QString m_account;
    QList<SendJournal::Entry> m_candidates; // the upload's requests the shop took
    QStringList m_moved; // SKUs whose quantity moved since the upload, for the user
    int m_undone = 0;
};
