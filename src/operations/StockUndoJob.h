#pragma once

#include "operations/QuantityReconciliation.h"
#include "operations/ShopReadings.h"
#include "store/SendJournal.h"
#include "top/TopJob.h"

// One request of the undo.
struct UndoStep
{
    enum class Kind {
        Reconciling, // the shop read for the account's requests whose answer never came
        Reading, // the shop read right before its items are changed back
        Undo, // one SKU changed back by the inverse of what the upload changed
    };
    Kind kind = Kind::Reconciling;
    QStringList items; // Reading: the items read
    SendJournal::Entry entry; // Undo: the upload's entry that is taken back

    bool operator==(const UndoStep& other) const
    {
        return kind == other.kind && items == other.items && entry.id == other.entry.id;
    }
};

// "撤销本次库存上传": the newest stock upload of the logged-in account taken back by inverse changes: for each SKU
// the upload changed, the opposite of that change is sent as an increment (taobao.item.quantity.update, type 2),
// against a reading of the shop taken right before, so that what was sold since stays sold. A result that would
// fall below 0 becomes 0, and the user is told. Journaled like any upload, as a run that undoes the other, each
// entry naming the upload's entry it takes back; like the upload it first reads the shop for the account's
// requests whose answer never came. A SKU it could not take back (refused, gone from the shop, the run stopped)
// stays to be undone: the command can be given again. On the target panel; a transport failure ends it with the
// network message (what it sent stays journaled, and the next upload reads the shop for it).
class StockUndoJob : public TypedJob<UndoStep>
{
    Q_OBJECT

public:
    explicit StockUndoJob(AppContext& ctx, QObject* parent = nullptr);

    // The command: checks that the run is the logged-in account's, asks, then undoes what is left of it.
    // Returns whether the job started or waits to start.
    bool undo(qint64 runId);

    static QString otherAccountMessage(const QString& account);

protected:
    QList<UndoStep> buildJobList() override;
    QString progressCaption(int percent) const override;
    TopCall callFor(const UndoStep& step) const override;
    int sendDelayMs() const override;
    bool settledWithoutRequest() override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void refusedByShop(const QString& reason) override;
    void finish() override;
    QString completionMessage() const override;
    QString errorPrefix(const QString& reason) const override;

private:
    // The readings and changes of what is left to undo of the run.
    QList<UndoStep> undoSteps() const;
    QString now() const;
    static QString describe(const SendJournal::Entry& entry);

    QuantityReconciliation m_reconcile;
    ShopReadings m_readings;
    qint64 m_undoOf = 0;
    qint64 m_runId = 0; // the undo's own run, begun with its first request
    qint64 m_entry = 0; // the journal entry of the request on its way
    QString m_account;
    // The change of the head Undo step, worked out against the reading right before it leaves.
    qint64 m_shop = 0;
    qint64 m_inverse = 0;
    QStringList m_notes; // SKUs taken back to 0 only, or not at all, for the user
    int m_undone = 0;
};
