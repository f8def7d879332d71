#include "target/TargetListLoad.h"

#include "common/AppContext.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "common/StoreWrites.h"
#include "store/BackgroundReads.h"
#include "store/SendJournal.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "target/HeldRows.h"

using namespace Qt::StringLiterals;

namespace {
const QString Loading = u"读取数据中..."_s;
// The own shop's rows, their partners and the custom lists the formulas read.
constexpr StoreWrites::Tables Reads = StoreWrites::TargetRows | StoreWrites::SourceRows | StoreWrites::CustomLists;
} // namespace

TargetListLoad::TargetListLoad(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), Reads, this))
{
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int) {
        m_done = done;
        showProgress();
    });
    connect(m_fill, &ChunkedFill::finished, this, [this](const QList<ListRow>& rows) {
        m_rows = rows;
        endWhenComplete();
    });
    connect(m_fill, &ChunkedFill::failed, this, &TargetListLoad::fail);
    // Rows it shows written while a load runs: the load starts over, so that nothing it shows predates the
    // write.
    connect(&ctx.storeWrites(), &StoreWrites::writeFinished, this, [this](StoreWrites::Tables tables) {
        if (m_running && (tables & Reads))
            run(m_options);
    });
}

TargetListLoad::~TargetListLoad() = default;

WorkCoordinator::Work TargetListLoad::work() const
{
    return WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, this);
}

void TargetListLoad::start(const Comparison::Options& options)
{
    m_ctx.coordinator().ask(work(), WorkCoordinator::Origin::User, [this, options] { run(options); });
}

void TargetListLoad::run(const Comparison::Options& options)
{
    m_ctx.coordinator().begin(work());
    m_options = options;
    m_running = true;
    m_rows.reset();
    m_done = 0;
    BusyPanel& busy = m_ctx.targetBusy();
    busy.setCancelVisible(false);

    m_steps.clear();
    if (Comparison::checksAssociation(options))
        m_steps << Step::Check;
    m_steps << Step::Count;
    if (Comparison::filtersUnique(options))
        m_steps << Step::UniqueKeys;
    startBeside();
    busy.show(Loading);
    showProgress();

    const auto filter
        = Comparison::filtersUnique(options) ? Comparison::UniqueFilter::ByCaller : Comparison::UniqueFilter::InStore;
    m_fill->start(Comparison::query(options, filter).uncountedFillSource(m_ctx.store().db()),
                  [options, filter](const QSqlQuery& record) {
                      std::optional<ListRow> row = Comparison::rowFrom(record, options);
                      // The pair's key rides along as an extra cell until the filter is applied.
                      if (row && filter == Comparison::UniqueFilter::ByCaller)
                          row->cells << Comparison::pairKeyOf(record);
                      return row;
                  });
}

void TargetListLoad::startBeside()
{
    if (!m_beside) {
        m_beside = new BackgroundReads(m_ctx.store().db(), this);
        connect(m_beside, &BackgroundReads::delivered, this, &TargetListLoad::besideDelivered);
        connect(m_beside, &BackgroundReads::failed, this, [this](int, const QString& error) { fail(error); });
    }
    m_groups.reset();
    m_uniqueKeys.reset();
    m_total = -1;
    QList<BackgroundReads::Step> steps;
    const Comparison::Options options = m_options;
    for (Step step : std::as_const(m_steps)) {
        switch (step) {
        case Step::Check:
            steps << [options](const QSqlDatabase& db) { return QVariant(Comparison::nonUniqueGroups(db, options)); };
            break;
        case Step::Count:
            steps << [options](const QSqlDatabase& db) {
                // What the fill reads: with the uniqueness filter left to this load, every pair.
                const ListQuery query = Comparison::query(options, Comparison::UniqueFilter::ByCaller);
                return SqlUtil::scalar(db, query.countSql, query.values);
            };
            break;
        case Step::UniqueKeys:
            steps << [options](const QSqlDatabase& db) {
                return QVariant::fromValue(Comparison::UniqueKeys::read(db, options));
            };
            break;
        }
    }
    m_beside->run(steps);
}

void TargetListLoad::besideDelivered(int index, const QVariant& value)
{
    switch (m_steps.value(index)) {
    case Step::Check:
        m_groups = value.toInt();
        if (*m_groups > Comparison::AllowedNonUniqueGroups) {
            // No row of this load may show.
            m_fill->abandon();
            end({});
            m_ctx.prompt().warning(Comparison::nonUniqueWarning());
            return;
        }
        break;
    case Step::Count:
        m_total = value.toInt();
        m_fill->setTotal(m_total);
        break;
    case Step::UniqueKeys:
        m_uniqueKeys = value.value<Comparison::UniqueKeys>();
        break;
    }
    showProgress();
    endWhenComplete();
}

void TargetListLoad::showProgress()
{
    if (!m_running)
        return;
    QString caption = Loading;
    if (m_steps.contains(Step::Check) && !m_groups)
        caption += u"(检查关联值)"_s;
    else if (m_total >= 0)
        caption += u'(' + QString::number(m_done) + u'/' + QString::number(m_total) + u')';
    m_ctx.targetBusy().setProgressCaption(caption);
}

void TargetListLoad::fail(const QString& error)
{
    m_fill->abandon();
    end({});
    m_ctx.prompt().error(error);
}

void TargetListLoad::endWhenComplete()
{
    if (!m_running || !m_rows || m_beside->isRunning())
        return;
    QList<ListRow> rows = std::move(*m_rows);
    m_rows.reset();
    if (Comparison::filtersUnique(m_options)) {
        QList<ListRow> kept;
        kept.reserve(rows.size());
        for (ListRow& row : rows) {
            const QString key = row.cells.takeLast();
            if (m_uniqueKeys->passes(key))
                kept.append(std::move(row));
        }
        rows = std::move(kept);
    }
    // Rows the stock upload holds back show so, with the reason as their hint.
    QList<SendJournal::Entry> doubts;
    if (m_options.incremental
        && !StoreGuard::run(m_ctx.prompt(), [&] { doubts = SendJournal(m_ctx.store().db()).doubts(QString()); }))
        doubts.clear();
    HeldRows::mark(rows, doubts);
    end(rows);
}

void TargetListLoad::end(const QList<ListRow>& rows)
{
    m_running = false;
    m_beside->drop();
    BusyPanel& busy = m_ctx.targetBusy();
    busy.hide();
    busy.setCancelVisible(true);
    m_ctx.coordinator().end(this);
    emit finished(rows);
}
