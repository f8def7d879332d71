#include "operations/StockUploadJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/HeldRows.h"
#include "target/TargetRow.h"
#include "top/TopMethods.h"
#include "top/TopText.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString Reconciling = u"正在核对上次未确认的上传..."_s;

TopJob::Settings settingsFor(AppContext& ctx)
{
    TopJob::Settings settings;
    settings.panel = &ctx.targetBusy();
    settings.name = u"上传最新库存到目标店铺"_s;
    settings.retry = TopJob::RetryPolicy::Countdown;
    // An incremental update sent twice adds twice: never sent again behind the job's back.
    settings.resend = TopChannel::Resend::Never;
    settings.failureStopsTrayAnimation = true;
    return settings;
}

// A refusal that concerns the item or SKU sent (one gone from the shop, say), not the session or the app:
// the other SKUs of the item may still go.
bool refusesTheSkus(const QString& subCode)
{
    return subCode.startsWith(u"isv."_s, Qt::CaseInsensitive) && !subCode.contains(u"session"_s, Qt::CaseInsensitive)
        && !subCode.contains(u"permission"_s, Qt::CaseInsensitive);
}

// The quantity a batch answer gives for a SKU, nothing when it does not list it.
std::optional<qint64> answeredQuantity(const QString& answer, const QString& skuId)
{
    const QString skus = TopText::TextBetween(answer, u"<skus"_s, u"</skus>"_s);
    qsizetype from = 0;
    while (true) {
        const qsizetype start = skus.indexOf(u"<sku>"_s, from);
        if (start < 0)
            return std::nullopt;
        const qsizetype end = skus.indexOf(u"</sku>"_s, start);
        if (end < 0)
            return std::nullopt;
        const QString sku = skus.mid(start, end - start);
        if (TopText::TextBetween(sku, u"<sku_id>"_s, u"</sku_id>"_s) == skuId) {
            bool ok = false;
            const qint64 quantity = TopText::TextBetween(sku, u"<quantity>"_s, u"</quantity>"_s).toLongLong(&ok);
            return ok ? std::optional<qint64>(quantity) : std::nullopt;
        }
        from = end;
    }
}
} // namespace

StockUploadJob::StockUploadJob(AppContext& ctx, ReportListModel& list, const ComparisonSelectors& selectors,
                               QObject* parent)
    : RowJob(ctx, list, settingsFor(ctx), parent)
    , m_selectors(selectors)
    , m_reconcile(ctx.store().db())
    , m_readings(ctx.clock(), ctx.timing())
{
}

bool StockUploadJob::UploadClick(Origin origin)
{
    return start(origin);
}

QString StockUploadJob::nothingCheckedWarning() const
{
    // Rows checked but all held: the run's report names them instead.
    if (!m_lines.isEmpty())
        return QString();
    return u"目标店铺没有勾选要更新新库存的宝贝."_s;
}

void StockUploadJob::nothingChecked()
{
    // Checked rows that are all held: the user hears which, and why.
    report();
    emit nothingToUpload();
}

QString StockUploadJob::startQuestion() const
{
    // The user's upload states what the guard counts when it would have held the plan's; it is how a held
    // upload is released.
    if (!givenByPlan()) {
        const std::optional<UploadGuard::Counts> counts = guardCounts();
        if (counts && UploadGuard::holds(*counts, UploadGuard::Thresholds::read(ctx().store().params())))
            return UploadGuard::countsText(*counts) + u"\r\n是否继续?"_s;
    }
    if (ctx().syncPlan().isRunning())
        return QString();
    return u"是否要上传更新目标店铺的宝贝库存数量?"_s;
}

std::optional<UploadGuard::Counts> StockUploadJob::guardCounts() const
{
    if (!m_pairing)
        return std::nullopt;
    // Only what would be sent counts: rows held by a doubt stay checked but do not go.
    QList<ListRow> toSend;
    for (const ListRow& row : list().rows()) {
        if (row.checked && !isHeld(row))
            toSend << row;
    }
    std::optional<UploadGuard::Counts> counts;
    const Comparison::Options pairing = m_pairing();
    StoreGuard::run(prompt(), [&] { counts = UploadGuard::count(ctx().store().db(), pairing, toSend); });
    return counts;
}

bool StockUploadJob::guardHolds()
{
    if (!m_pairing)
        return false;
    // A count that failed (the store said why, to the run) guards nothing: the upload waits for the next run.
    const std::optional<UploadGuard::Counts> counts = guardCounts();
    if (!counts)
        return true;
    if (!UploadGuard::holds(*counts, UploadGuard::Thresholds::read(ctx().store().params())))
        return false;
    m_heldByGuard = counts;
    // The rows the upload would have emptied show why they are still as they were.
    const QList<ListRow>& rows = list().rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListRow& row = rows.at(r);
        if (row.checked && !isHeld(row) && UploadGuard::emptiesStock(row, incremental()))
            list().setNote(int(r), HeldRows::guardNote());
    }
    return true;
}

TopJob::RunCounts StockUploadJob::runCounts() const
{
    RunCounts counts;
    if (journalRun() != 0) {
        StoreGuard::run(prompt(), [&] {
            for (const SendJournal::Entry& entry : journal().entries(journalRun())) {
                ++counts.sent;
                counts.applied += entry.state == SendJournal::State::Applied ? 1 : 0;
                counts.refused += entry.state == SendJournal::State::Refused ? 1 : 0;
            }
        });
    }
    counts.held = int(m_heldKeys.size()) + (m_heldByGuard ? m_heldByGuard->changing : 0);
    if (stopReason().kind == StopReason::Kind::CallLimit)
        counts.banned = RowJob::remaining();
    return counts;
}

QString StockUploadJob::firstProgressCaption() const
{
    return m_reconcile.isDone() ? u"正在上传最新库存...(0%)"_s : Reconciling;
}

QString StockUploadJob::progressCaption(int percent) const
{
    if (!m_reconcile.isDone())
        return Reconciling;
    return u"正在上传最新库存数量到目标店铺...("_s + QString::number(percent) + u"%)"_s;
}

QString StockUploadJob::describe(const QString& title, const QString& numIid, const QString& skuId)
{
    return u"宝贝 \""_s + title + u"\"("_s + numIid + u") SKU "_s + (skuId.isEmpty() ? u"无"_s : skuId);
}

QString StockUploadJob::passedByMessage(const QStringList& lines)
{
    return u"以下 "_s + QString::number(lines.size()) + u" 个SKU本次未上传:\r\n"_s + lines.join(u"\r\n"_s)
        + u"\r\n无法确认的上传,请在\"操作 → 上传记录\"中确认,或重新下载目标店铺宝贝后再上传."_s;
}

bool StockUploadJob::incremental() const
{
    return m_selectors.stockMode() == 1;
}

bool StockUploadJob::loadJobList()
{
    m_reconcile.clear();
    m_readings.clear();
    m_readsDone = 0;
    m_doubts.clear();
    m_appliedKeys.clear();
    m_passedBy.clear();
    m_splitItems.clear();
    m_lines.clear();
    m_heldKeys.clear();
    m_heldByGuard.reset();
    m_rowsBeyondRequests = 0;
    m_batchUpload = ctx().store().params().GetParam(ParamNo::BatchStockUpload).trimmed() == u"1"_s;
    m_stampsTrusted = ShopReadings::stampsChanges(ctx().store().params());
    // The doubts and the account's requests whose answer never came are known before any row is taken: a row
    // held by a doubt is no row to send.
    if (!StoreGuard::run(prompt(), [this] { readDoubts(); }))
        return false;
    if (!RowJob::loadJobList())
        return false;
    // The plan's upload is held, with nothing sent, when it would change too much of the shop at once.
    if (givenByPlan() && guardHolds())
        return false;
    return StoreGuard::run(prompt(), [this] { m_reconcile.load(ctx().app().UserNick); });
}

void StockUploadJob::readDoubts()
{
    // Still sent: the run reads the shop for them first. Unknown: held until resolved.
    for (const SendJournal::Entry& entry : journal().doubts(ctx().app().UserNick)) {
        if (entry.state == SendJournal::State::Unknown)
            m_doubts.insert(entry.rowKey, entry);
    }
    // A target SKU listed more than once (paired with several source rows) goes once, for its first row: the
    // others leave the upload. The rows the run passes by are named.
    using namespace TargetRow;
    QSet<qint64> seen;
    const QList<ListRow>& rows = list().rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListRow& row = rows.at(r);
        if (!row.checked)
            continue;
        const QString what = describe(row.cells.value(Title), row.cells.value(NumIid), row.cells.value(SkuId));
        if (incremental() && m_doubts.contains(row.key)) {
            const SendJournal::Entry& doubt = m_doubts.value(row.key);
            list().setNote(int(r), HeldRows::doubtNote(doubt));
            m_heldKeys.insert(row.key);
            if (!seen.contains(row.key) && (!isQuiet() || !m_namedDoubts.contains(doubt.id)))
                m_lines << what + u": "_s + HeldRows::doubtNote(doubt);
            m_namedDoubts.insert(doubt.id);
        } else if (seen.contains(row.key)) {
            list().setNote(int(r), HeldRows::duplicateNote());
            uncheck(int(r));
            m_heldKeys.insert(row.key);
            if (!isQuiet() || !m_namedDuplicates.contains(row.key))
                m_lines << what + u": "_s + HeldRows::duplicateNote();
            m_namedDuplicates.insert(row.key);
        }
        seen.insert(row.key);
    }
}

int StockUploadJob::remaining() const
{
    return m_reconcile.readsLeft() + RowJob::remaining();
}

ListRow StockUploadJob::headRow() const
{
    const int row = jobRowNow();
    return row >= 0 ? list().row(row) : ListRow();
}

bool StockUploadJob::isHeld(const ListRow& row) const
{
    // Another list row of a target SKU this run has already updated (one checked by hand meanwhile) goes no
    // more than a row of a doubt does.
    return m_passedBy.contains(row.key) || m_appliedKeys.contains(row.key)
        || (incremental() && m_doubts.contains(row.key));
}

QStringList StockUploadJob::itemsToRead(const ListRow& head) const
{
    QStringList items{head.cells.value(TargetRow::NumIid)};
    const QList<ListRow>& rows = list().rows();
    const int from = std::max(0, jobRowNow());
    for (qsizetype r = from; r < rows.size() && items.size() < IdBatch::IdsPerRequest; ++r) {
        const ListRow& row = rows.at(r);
        const QString numIid = row.cells.value(TargetRow::NumIid);
        if (row.checked && !isHeld(row) && !items.contains(numIid) && !m_readings.isFresh(numIid))
            items << numIid;
    }
    return items;
}

TopCall StockUploadJob::headCall()
{
    if (!m_reconcile.isDone()) {
        m_step = Step::Reconciling;
        return m_reconcile.headCall();
    }
    const ListRow head = headRow();
    if (!m_readings.isFresh(head.cells.value(TargetRow::NumIid))) {
        m_step = Step::Reading;
        m_readingItems = itemsToRead(head);
        return ShopReadings::callFor(m_readingItems);
    }
    m_step = Step::Updating;
    return RowJob::headCall();
}

int StockUploadJob::percentDone() const
{
    return TopText::roundedPercent(JobDone - m_readsDone + m_rowsBeyondRequests, JobTotal);
}

void StockUploadJob::passBy(qint64 key, const QString& line)
{
    m_passedBy.insert(key);
    m_heldKeys.insert(key);
    m_lines << line;
    const int row = rowOfKey(key);
    if (row >= 0)
        list().setNote(row, line.section(u": "_s, 1));
}

int StockUploadJob::sendDelayMs() const
{
    // Two changes of an item may share the shop's second: an increment waits until the next one, so that a
    // reading after a lost answer can tell whether it arrived.
    if (!m_reconcile.isDone() || !incremental())
        return 0;
    const QString numIid = headRow().cells.value(TargetRow::NumIid);
    return m_readings.isFresh(numIid) ? m_readings.waitBeforeChanging(numIid) : 0;
}

bool StockUploadJob::settledWithoutRequest()
{
    using namespace TargetRow;
    if (!m_reconcile.isDone())
        return false;
    const ListRow head = headRow();
    const QString numIid = head.cells.value(NumIid);
    const QString skuId = head.cells.value(SkuId);
    if (!m_readings.isFresh(numIid))
        return false;
    const std::optional<qint64> shop = m_readings.quantity(numIid, skuId);
    if (!shop) {
        passBy(head.key, describe(head.cells.value(Title), numIid, skuId) + u": 店铺中已没有此宝贝或SKU,未上传"_s);
        return true;
    }
    // A full update the shop already holds, or an increment of nothing, changes nothing: the row is uploaded
    // without a request.
    const qint64 source = head.cells.value(SourceQuantity).toLongLong();
    if (incremental() ? source == 0 : *shop == source) {
        SqlUtil::exec(ctx().store().db(),
                      incremental() ? u"UPDATE TB_Object SET num = ?, bCheck = 0 WHERE Uniqid = ?"_s
                                    : u"UPDATE TB_Object SET num = ? WHERE Uniqid = ?"_s,
                      {*shop, head.key});
        const int row = jobRowNow();
        uncheck(row);
        list().setCell(row, Quantity, QString::number(*shop));
        return true;
    }
    return false;
}

bool StockUploadJob::sendable(const ListRow& row) const
{
    using namespace TargetRow;
    if (!row.checked || isHeld(row))
        return false;
    const std::optional<qint64> shop = m_readings.quantity(row.cells.value(NumIid), row.cells.value(SkuId));
    const qint64 source = row.cells.value(SourceQuantity).toLongLong();
    return shop && (incremental() ? source != 0 : *shop != source);
}

StockUploadJob::Sent StockUploadJob::sentFor(const ListRow& row, bool incrementalMode, bool batch) const
{
    using namespace TargetRow;
    Sent sent;
    sent.key = row.key;
    sent.numIid = row.cells.value(NumIid);
    sent.skuId = row.cells.value(SkuId);
    sent.title = row.cells.value(Title);
    sent.before = m_readings.quantity(sent.numIid, sent.skuId).value_or(row.cells.value(Quantity).toLongLong());
    sent.shopModified = m_stampsTrusted ? m_readings.modifiedBeforeSending(sent.numIid) : QString();
    sent.incremental = incrementalMode;
    sent.batch = batch;
    const qint64 source = row.cells.value(SourceQuantity).toLongLong();
    // The batch method leaves a SKU at 0 where a decrease goes beyond its stock.
    sent.intended = !incrementalMode ? source
        : batch                      ? std::max<qint64>(sent.before + source, 0)
                                     : sent.before + source;
    return sent;
}

QList<ListRow> StockUploadJob::batchOf(const ListRow& head) const
{
    using namespace TargetRow;
    QList<ListRow> rows{head};
    const QString numIid = head.cells.value(NumIid);
    QSet<QString> skus{head.cells.value(SkuId)};
    for (const ListRow& row : list().rows()) {
        if (rows.size() == MaxSkusPerCall)
            break;
        const QString skuId = row.cells.value(SkuId);
        if (row.key == head.key || row.cells.value(NumIid) != numIid || skuId.isEmpty() || skus.contains(skuId)
            || !sendable(row))
            continue;
        skus.insert(skuId);
        rows << row;
    }
    return rows;
}

TopCall StockUploadJob::callForRow(const ListRow& row)
{
    using namespace TargetRow;
    const bool incrementalMode = incremental();
    // An item without SKUs has no batch form; an item whose batch the shop refused goes SKU by SKU.
    const bool batch
        = m_batchUpload && !row.cells.value(SkuId).isEmpty() && !m_splitItems.contains(row.cells.value(NumIid));
    const QList<ListRow> rows = batch ? batchOf(row) : QList<ListRow>{row};
    // What the answer applies is what left, whatever changes meanwhile.
    m_sent.clear();
    for (const ListRow& r : rows)
        m_sent << sentFor(r, incrementalMode, batch);
    const Sent& head = m_sent.first();
    TopCall call;
    if (batch) {
        QList<std::pair<QString, QString>> skuQuantities;
        for (const ListRow& r : rows)
            skuQuantities.append({r.cells.value(SkuId), r.cells.value(SourceQuantity)});
        call = TopMethods::taobao_skus_quantity_update(head.numIid, skuQuantities, incrementalMode ? 2 : 1);
    } else {
        call = TopMethods::taobao_item_quantity_update(head.numIid, row.cells.value(SourceQuantity),
                                                       incrementalMode ? 2 : 1, head.skuId);
    }
    QList<SendJournal::Entry> entries;
    for (const Sent& sent : std::as_const(m_sent)) {
        SendJournal::Entry entry;
        entry.numIid = sent.numIid;
        entry.skuId = sent.skuId;
        entry.title = sent.title;
        entry.before = QString::number(sent.before);
        entry.intended = QString::number(sent.intended);
        entry.rowKey = sent.key;
        entry.shopModified = sent.shopModified;
        entries << entry;
    }
    journalCall(SendJournal::Stock, call, entries);
    return call;
}

void StockUploadJob::requestLeaving(const TopRequest& request)
{
    ctx().debugLog().appendIfVisible(request.bodyText);
}

void StockUploadJob::processAnswer(const QString& answer)
{
    switch (m_step) {
    case Step::Reconciling:
        settleReading(answer);
        return;
    case Step::Reading:
        m_readings.take(answer, m_readingItems);
        // The head row goes next, against the reading just taken.
        keepHead();
        return;
    case Step::Updating:
        applySuccess(answer);
        return;
    }
}

void StockUploadJob::applySuccess(const QString& answer)
{
    // The rows record what the shop answered: the batch method gives each SKU's quantity, the single method
    // the item's total only. A SKU a batch answer leaves out stays sent, to be read back.
    QList<std::optional<qint64>> after;
    for (const Sent& sent : std::as_const(m_sent))
        after << (sent.batch ? answeredQuantity(answer, sent.skuId) : std::optional<qint64>(sent.intended));
    const QSqlDatabase db = ctx().store().db();
    bool unanswered = false;
    StoreTransaction::run(db, [&] {
        for (int i = 0; i < m_sent.size(); ++i) {
            const Sent& sent = m_sent.at(i);
            if (!after.at(i)) {
                unanswered = true;
                continue;
            }
            if (sent.incremental)
                SqlUtil::exec(db, u"UPDATE TB_Object SET num = ?, bCheck = 0 WHERE Uniqid = ?"_s,
                              {*after.at(i), sent.key});
            else
                SqlUtil::exec(db, u"UPDATE TB_Object SET num = ? WHERE Uniqid = ?"_s, {*after.at(i), sent.key});
            const QString reply = sent.batch
                ? u"店铺答复: SKU数量 "_s + QString::number(*after.at(i))
                : u"店铺答复: 宝贝总数量 "_s + TopText::TextBetween(answer, u"<num>"_s, u"</num>"_s);
            journalSettleEntry(i, SendJournal::State::Applied, reply);
        }
    });
    m_rowsBeyondRequests += int(m_sent.size()) - 1;
    for (int i = 0; i < m_sent.size(); ++i) {
        if (!after.at(i))
            continue;
        const QString stamp = TopText::TextBetween(answer, u"<modified>"_s, u"</modified>"_s);
        ShopReadings::noteStamp(ctx().store().params(), m_readings.modified(m_sent.at(i).numIid), stamp);
        m_stampsTrusted = ShopReadings::stampsChanges(ctx().store().params());
        m_readings.changed(m_sent.at(i).numIid, m_sent.at(i).skuId, *after.at(i), stamp);
        m_appliedKeys.insert(m_sent.at(i).key);
        const int row = i == 0 ? jobRowNow() : rowOfKey(m_sent.at(i).key);
        if (row < 0)
            continue;
        uncheck(row);
        list().setCell(row, TargetRow::Quantity, QString::number(*after.at(i)));
    }
    if (unanswered)
        m_reconcile.load(ctx().app().UserNick);
}

void StockUploadJob::settleReading(const QString& answer)
{
    ++m_readsDone;
    const QStringList items = m_reconcile.headItems();
    const QuantityReconciliation::Settled settled
        = m_reconcile.settleHead(answer, ctx().clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s));
    // The reading is as fresh as any: the rows of these items go against it.
    m_readings.take(answer, items);
    for (const SendJournal::Entry& entry : settled.applied) {
        ctx().debugLog().append(u"宝贝 "_s + entry.numIid + u" SKU "_s + entry.skuId
                                + u" 的上传已在店铺生效(应答丢失),不再重发,按上传成功处理."_s);
        showApplied(entry.numIid, entry.skuId, entry.intended.toLongLong());
        m_appliedKeys.insert(entry.rowKey);
    }
    for (const QuantityReconciliation::Unknown& unknown : settled.unknown) {
        // A full update in doubt holds nothing: sent again, it sets the same quantity.
        if (!SendJournal::isIncrement(unknown.entry))
            continue;
        SendJournal::Entry doubt = journal().entry(unknown.entry.id);
        m_doubts.insert(doubt.rowKey, doubt);
        m_namedDoubts.insert(doubt.id);
        m_lines << describe(doubt.title, doubt.numIid, doubt.skuId) + u": "_s + HeldRows::doubtNote(doubt);
        const int row = rowOfKey(doubt.rowKey);
        if (row >= 0)
            list().setNote(row, HeldRows::doubtNote(doubt));
    }
}

void StockUploadJob::refusedByShop(const QString& reason)
{
    // A refused reading says nothing of the requests it was to settle: they stay sent.
    if (m_step != Step::Updating)
        return;
    RowJob::refusedByShop(reason);
    if (refusalIsCallLimit() || m_sent.isEmpty() || !refusesTheSkus(refusalSubCode()))
        return;
    const Sent& head = m_sent.first();
    // One SKU the shop no longer takes refuses the whole batch: the item's SKUs go again one by one, so that
    // only that one is refused.
    if (head.batch && m_sent.size() > 1) {
        m_splitItems.insert(head.numIid);
        goOnAfterRefusal(true);
        return;
    }
    if (head.batch || m_splitItems.contains(head.numIid)) {
        passBy(head.key, describe(head.title, head.numIid, head.skuId) + u": 店铺拒绝上传("_s + reason + u')');
        goOnAfterRefusal(false);
    }
}

void StockUploadJob::showApplied(const QString& numIid, const QString& skuId, qint64 quantity)
{
    const QList<ListRow>& rows = list().rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListRow& row = rows.at(r);
        if (row.cells.value(TargetRow::NumIid) != numIid || row.cells.value(TargetRow::SkuId) != skuId)
            continue;
        // As after the request's own answer: the row is uploaded.
        list().setCell(int(r), TargetRow::Quantity, QString::number(quantity));
        list().setNote(int(r), QString());
        uncheck(int(r));
    }
}

void StockUploadJob::beforeRetry()
{
    // The failed request may have reached the shop: it is read before its row goes again.
    if (!StoreGuard::run(prompt(), [this] { m_reconcile.load(ctx().app().UserNick); }))
        stop();
}

void StockUploadJob::finish()
{
    ctx().store().params().storeParam(ParamNo::TargetUpdateTime, JobStamp);
    showCaption(u"上传完成."_s);
    report();
}

void StockUploadJob::discard()
{
    m_reconcile.clear();
}

void StockUploadJob::report()
{
    if (m_lines.isEmpty())
        return;
    const QStringList lines = std::exchange(m_lines, {});
    if (isQuiet()) {
        emit runReported(lines);
        return;
    }
    // Told once the run's last answer is stored.
    const QString message = passedByMessage(lines);
    ctx().timing().singleShot(0, this, [this, message] { prompt().warning(message); });
}

QString StockUploadJob::errorPrefix(const QString& reason) const
{
    Q_UNUSED(reason);
    return u"上传库存失败."_s;
}
