#pragma once

#include "operations/QuantityReconciliation.h"
#include "operations/RowJob.h"
#include "operations/ShopReadings.h"

#include "operations/UploadGuard.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class ComparisonSelectors;

// "上传最新库存到目标店铺": the checked rows' source quantities into the own shop, one
// taobao.item.quantity.update a row (or, with "按宝贝批量上传库存", one taobao.skus.quantity.update for the
// SKUs of an item), full (type 1, the quantity is set) or incremental (type 2, the quantity is added) as the
// stock mode selector says. After each success the row and its TB_Object row take the new quantity
// (incremental: and bCheck 0). On the target panel with the countdown retry. Also started by the sync plan,
// which it then tells when it is done.
//
// An increment must never be applied twice, in a shop that sells while the program runs:
// - the shop's quantities are read right before their items are sent (ShopReadings), and each request is
//   journaled against that reading; a full-mode row the shop already holds is not sent, a SKU the shop no
//   longer has is not sent;
// - a run first reads the shop for the account's requests whose answer never came (QuantityReconciliation),
//   and so does the countdown before it sends a failed row again, and a batch answer that leaves SKUs out;
// - an increment whose outcome is in doubt (still sent, or unknown after the reading) holds its row out of
//   every incremental send until the row is downloaded anew or the user resolves it in 上传记录;
// - a target SKU listed more than once (an association value that is not unique: its rows share the store
//   row's key) is sent for its first row only.
// What a run passed by is reported once at its end: to the user, or to the sync plan (runReported).
class StockUploadJob : public RowJob
{
    Q_OBJECT

public:
    StockUploadJob(AppContext& ctx, ReportListModel& list, const ComparisonSelectors& selectors,
                   QObject* parent = nullptr);

    // The command; quiet while the sync plan runs. Returns whether the job started or waits to start.
    bool UploadClick(Origin origin = Origin::User);

    // The SKUs a run did not send, a line each, for the user.
    static QString passedByMessage(const QStringList& lines);

    // SKUs of one item the batch method takes in one call.
    static constexpr int MaxSkusPerCall = 20;

    // How the target list pairs its rows now, for the upload guard to count the whole shop; without it the
    // guard does not count.
    void setPairing(std::function<Comparison::Options()> pairing) { m_pairing = std::move(pairing); }
    // The guard held the last run of the plan's: nothing was sent. Its counts.
    std::optional<UploadGuard::Counts> heldByGuard() const { return m_heldByGuard; }
    RunCounts runCounts() const override;

signals:
    // Nothing was checked (the sync plan waits again).
    void nothingToUpload();
    // At the end of a run of the sync plan: what it passed by that it had not named before.
    void runReported(const QStringList& lines);

protected:
    QString nothingCheckedWarning() const override;
    void nothingChecked() override;
    QString startQuestion() const override;
    bool loadJobList() override;
    int remaining() const override;
    TopCall headCall() override;
    int percentDone() const override;
    QString firstProgressCaption() const override;
    QString progressCaption(int percent) const override;
    bool isHeld(const ListRow& row) const override;
    int sendDelayMs() const override;
    bool settledWithoutRequest() override;
    TopCall callForRow(const ListRow& row) override;
    void requestLeaving(const TopRequest& request) override;
    void processAnswer(const QString& answer) override;
    void refusedByShop(const QString& reason) override;
    void beforeRetry() override;
    void finish() override;
    void discard() override;
    QString errorPrefix(const QString& reason) const override;

private:
    enum class Step { Reconciling, Reading, Updating };

    // A row as its request left: what its success writes.
    struct Sent
    {
        qint64 key = 0;
        QString numIid;
        QString skuId;
        QString title;
        qint64 before = 0; // the shop's, read right before
        qint64 intended = 0; // what the request means to leave
        QString shopModified; // the item's last change before it, as the shop said
        bool incremental = false;
        bool batch = false; // sent with the item's other SKUs in one call
    };

    bool incremental() const;
    // The head row as the list shows it now (or as it was taken).
    ListRow headRow() const;
    // The items to read before the head row goes: its own and those of the next rows to send, up to 20.
    QStringList itemsToRead(const ListRow& head) const;
    // The row would go in a call: checked, not held, its SKU in the shop and (full mode) not already there.
    bool sendable(const ListRow& row) const;
    Sent sentFor(const ListRow& row, bool incrementalMode, bool batch) const;
    // The head row and the checked rows of the same item's other SKUs that go with it in one call.
    QList<ListRow> batchOf(const ListRow& head) const;
    void applySuccess(const QString& answer);
    void settleReading(const QString& answer);
    // The shown rows of an item and SKU take the quantity the shop holds and leave the upload.
    void showApplied(const QString& numIid, const QString& skuId, qint64 quantity);
    // The row is passed by for the rest of the run, and named at its end.
    void passBy(qint64 key, const QString& line);
    void readDoubts();
    void report();
    // The guard's counts for the rows checked now; empty without a pairing, or when the store cannot count.
    std::optional<UploadGuard::Counts> guardCounts() const;
    // The plan's run: whether the guard holds it, after marking the rows it would have emptied.
    bool guardHolds();
    static QString describe(const QString& title, const QString& numIid, const QString& skuId);

    const ComparisonSelectors& m_selectors;
    QuantityReconciliation m_reconcile;
    ShopReadings m_readings;
    Step m_step = Step::Updating; // what the request on its way is
    QStringList m_readingItems; // the items of the reading on its way
    QList<Sent> m_sent; // the rows of the update on its way, in the order of its call
    bool m_batchUpload = false; // taken when the job starts, as the stock mode
    bool m_stampsTrusted = false; // ShopReadings::stampsChanges()
    int m_rowsBeyondRequests = 0; // rows done by batch calls beyond one a call, for the percentage
    int m_readsDone = 0;
    QHash<qint64, SendJournal::Entry> m_doubts; // rows held by an increment in doubt, by row key
    QSet<qint64> m_appliedKeys; // target SKUs (store rows) this run has updated
    QSet<qint64> m_passedBy; // rows this run does not send
    QSet<QString> m_splitItems; // items whose batch the shop refused: their SKUs go one by one
    QStringList m_lines; // what the run passed by, for its report
    // Doubts and repeated SKUs already named to the sync plan, which hears of each once.
    QSet<qint64> m_namedDoubts; // by journal entry
    QSet<qint64> m_namedDuplicates; // by row key
    QSet<qint64> m_heldKeys; // rows this run held back: a doubt, a second listing, passed by
    std::function<Comparison::Options()> m_pairing;
    std::optional<UploadGuard::Counts> m_heldByGuard;
};
