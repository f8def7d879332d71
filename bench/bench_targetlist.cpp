// Loading the target list (the comparison) against a bare read of the same join.
// "Bare": the join of the load, run through a forward-only QSqlQuery, every column read as text.
// "Load": the program's load (association value check or uniqueness tables, the counted, chunked read
// through the event loop, the formula, list rows), as the target pane starts it.
// Target: the load at most 1.5x the bare read, for 50,000 target x 50,000 source rows with association
// value 0 in "显示所有", in "仅显示有库存差异的宝贝" and with the uniqueness filter on. Then the resident memory
// with 100,000 target rows listed in the list view (target: under 150 MB), and the query plans of the join
// and of the uniqueness count for association values 0, 3 and 6.
// With --rows N (--big: 200,000): N x N rows for the speed and N target rows listed for the memory (target:
// under 250 MB above 100,000 rows).

#include "BenchStore.h"
#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "target/Comparison.h"
#include "target/TargetColumns.h"
#include "target/TargetListLoad.h"
#include "widgets/ListIcons.h"
#include "widgets/ReportListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr int Runs = 9;
const QString Account = u"LeafShop小店"_s;

double bareReadMs(const QSqlDatabase& db, const ListQuery& query, int* rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q = SqlUtil::exec(db, query.sql, query.values, true);
    const int columns = q.record().count();
    int read = 0;
    qint64 characters = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            characters += q.value(c).toString().size();
        ++read;
    }
    *rows = read;
    return characters > 0 ? timer.nsecsElapsed() / 1e6 : -1.0;
}

QList<ListRow> load(TargetListLoad& loader, const Comparison::Options& options, double* ms)
{
    QList<ListRow> rows;
    QEventLoop loop;
    const auto connection = QObject::connect(&loader, &TargetListLoad::finished, &loop, [&](const QList<ListRow>& r) {
        rows = r;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    loader.start(options);
    loop.exec();
    *ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    return rows;
}

void printPlan(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery plan = SqlUtil::exec(db, u"EXPLAIN QUERY PLAN "_s + sql, values);
    while (plan.next())
        std::printf("    %s\n", qPrintable(plan.value(3).toString()));
}
} // namespace

// The load against the bare read, and the query plans. True when the ratios are met.
bool measureSpeed(const QSqlDatabase& db, TargetListLoad& loader, int rows)
{
    fillPairedRows(db, Account, rows);
    struct Case
    {
        const char* name;
        Comparison::ViewMode mode;
        bool uniqueOnly;
    };
    bool met = true;
    for (const Case& c : {Case{"显示所有", Comparison::ViewMode::All, false},
                          Case{"仅显示有库存差异的宝贝", Comparison::ViewMode::StockDifferences, false},
                          Case{"显示所有 + 不显示不是唯一关联值的宝贝", Comparison::ViewMode::All, true}}) {
        Comparison::Options options;
        options.account = Account;
        options.mode = c.mode;
        options.uniqueOnly = c.uniqueOnly;
        // The bare read filters in the store, on the scratch tables the load fills.
        if (c.uniqueOnly) {
            Comparison::fillUniqueKeys(db, options);
            SqlUtil::exec(db, u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        }
        int bareRows = 0;
        int shown = 0;
        const PairedTimes times = pairedMedian(
            Runs, [&] { return bareReadMs(db, Comparison::query(options), &bareRows); },
            [&] {
                double ms = 0;
                shown = static_cast<int>(load(loader, options, &ms).size());
                return ms;
            });
        const double bareMs = times.baselineMs;
        const double loadMs = times.subjectMs;
        const double ratio = times.ratio;
        met = met && ratio <= 1.5;
        std::printf("%s: bare join read %d rows %.1f ms, load %d rows %.1f ms, ratio %.2f (target <= 1.50) %s\n",
                    c.name, bareRows, bareMs, shown, loadMs, ratio, ratio <= 1.5 ? "met" : "NOT MET");
        printTableLine({"target list", u"load: "_s + QString::fromUtf8(c.name), rows, bareMs, loadMs, ratio,
                        u"<= 1.50"_s, ratio <= 1.5});
    }

    std::printf("\nquery plans (association value: join; uniqueness count)\n");
    for (int association : {0, 3, 6}) {
        Comparison::Options options;
        options.account = Account;
        options.association = association;
        options.mode = Comparison::ViewMode::All;
        const ListQuery query = Comparison::query(options);
        std::printf("  %d join:\n", association);
        printPlan(db, query.sql, query.values);
        std::printf("  %d uniqueness count:\n", association);
        printPlan(db, Comparison::nonUniqueGroupsSql(options), {Account});
        options.uniqueOnly = true;
        const ListQuery unique = Comparison::query(options);
        std::printf("  %d join filtered on the uniqueness tables:\n", association);
        printPlan(db, unique.sql, unique.values);
    }
    return met;
}

// The resident memory with this many target rows listed. True when under the limit.
bool measureMemory(const QSqlDatabase& db, TargetListLoad& loader, int rows, int limitMb)
{
    fillPairedRows(db, Account, rows);
    // What the setup freed is not the program's.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const double before = residentMb();
    ReportListModel model(TargetColumns::targetList(), {true, true});
    ReportListView view(&model, u"bench"_s, nullptr, ListIcons::fenxiao());
    view.resize(1200, 400);
    view.show();
    Comparison::Options all;
    all.account = Account;
    all.mode = Comparison::ViewMode::All;
    double ms = 0;
    model.setRows(load(loader, all, &ms));
    QCoreApplication::processEvents();
    const double after = residentMb();
    const bool met = after < limitMb;
    std::printf("\n%d target rows listed in %.1f ms; resident memory %.1f MB (%.1f MB before the load), "
                "target < %d MB: %s\n",
                model.rowCount(), ms, after, before, limitMb, met ? "met" : "NOT MET");
    printTableLine(
        {"target list", u"memory with every row listed"_s, rows, -1, ms, -1, u"< %1 MB"_s.arg(limitMb), met});
    return met;
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The memory is measured in a process of its own, which has done nothing else.
    const bool memoryOnly = app.arguments().contains(u"--memory"_s);
    const int rows = rowsArgument(app.arguments(), 0);
    BenchStore bench;
    if (!bench.open())
        return 1;
    const Timing timing;
    const SystemClock clock;
    AppContext ctx(bench.prompt, timing, clock, Endpoints::builtIn(), AppPaths(), bench.store, bench.keychain);
    TargetListLoad loader(ctx);
    if (memoryOnly) {
        const int listed = rows > 0 ? rows : 100000;
        return measureMemory(bench.store.db(), loader, listed, listed > 100000 ? 250 : 150) ? 0 : 2;
    }

    const bool fast = measureSpeed(bench.store.db(), loader, rows > 0 ? rows : 50000);
    std::fflush(stdout);
    QStringList memoryArguments{u"--memory"_s};
    if (rows > 0)
        memoryArguments << u"--rows"_s << QString::number(rows);
    const int memory = QProcess::execute(app.applicationFilePath(), memoryArguments);
    return fast && memory == 0 ? 0 : 2;
}
