// The start-up of a big store against an empty one: from the start of the sequence to the main window
// shown (the splash second scaled away), for a store of 200,000 target and 200,000 source SKU rows.
// Goal: at most 1.2x the empty store's time - nothing at start reads every row.
//
// bench_startup [PAIRS] [--rows N]   (default 5 pairs, 200,000 rows)

#include "BenchStore.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Endpoints.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {
const QString Account = u"LeafShop小店"_s;

bool fill(const QString& storeFile, int rows)
{
    SilentPrompt prompt;
    TADOMain store(prompt);
    if (!store.DataModuleCreate(storeFile))
        return false;
    fillPairedRows(store.db(), Account, rows);
    return true;
}

// Milliseconds from the start of the sequence to the main window shown; -1 when it did not come.
double startUp(const QString& folder)
{
    SilentPrompt prompt;
    const Timing timing(0.001);
    const SystemClock clock;
    QElapsedTimer timer;
    timer.start();
    MemoryKeychain keychain;
    Startup startup(prompt, timing, clock, Endpoints::builtIn(), AppPaths::forDataFolder(folder), keychain,
                    [] { return true; });
    if (!startup.begin())
        return -1;
    while (!(startup.mainWindow() && startup.mainWindow()->isVisible())) {
        if (timer.elapsed() > 120000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rows = rowsArgument(arguments, 200000);
    const int pairs = arguments.size() > 1 && arguments.at(1).toInt() > 0 ? arguments.at(1).toInt() : 5;
    QTemporaryDir empty;
    QTemporaryDir big;
    if (!empty.isValid() || !big.isValid())
        return 1;
    {
        // Both stores exist before the first timing: the empty one is not created while timed.
        SilentPrompt prompt;
        TADOMain store(prompt);
        if (!store.DataModuleCreate(AppPaths::forDataFolder(empty.path()).storeFile()))
            return 1;
    }
    QElapsedTimer filling;
    filling.start();
    if (!fill(AppPaths::forDataFolder(big.path()).storeFile(), rows))
        return 1;
    std::printf("store of %d target and %d source rows written in %.1f s\n", rows, rows, filling.elapsed() / 1000.0);

    const PairedTimes times = pairedMedian(
        pairs, [&] { return startUp(empty.path()); }, [&] { return startUp(big.path()); });
    const bool met = times.baselineMs > 0 && times.subjectMs > 0 && times.ratio <= 1.2;
    std::printf("start-up to the main window: empty store %.1f ms, %d rows %.1f ms, ratio %.2f (goal <= 1.20): %s\n",
                times.baselineMs, rows, times.subjectMs, times.ratio, met ? "met" : "NOT MET");
    printTableLine({"start-up", u"main window shown: this store against an empty one"_s, rows, times.baselineMs,
                    times.subjectMs, times.ratio, u"<= 1.20"_s, met});
    return met ? 0 : 2;
}
