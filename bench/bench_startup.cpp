// The start-up of a big store against an empty one: from the start of the sequence to the main window
// shown (the splash second scaled away), for a store of 200,000 target and 200,000 source SKU rows.
// Goal: at most 1.2x the empty store's time - nothing at start reads every row.
//
// bench_startup [PAIRS]   (default 5)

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
constexpr int Rows = 200000;
const QString Account = u"LeafShop小店"_s;

bool fill(const QString& storeFile)
{
    SilentPrompt prompt;
    TADOMain store(prompt);
    if (!store.DataModuleCreate(storeFile))
        return false;
    const QSqlDatabase db = store.db();
    StoreTransaction::run(db, [&] {
        PreparedStatement target(db,
                                 u"INSERT INTO TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, num, "
                                 u"price, num_iid, sku_id, approve_status) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?, 99.5, ?, ?, 'onsale')"_s);
        PreparedStatement source(db,
                                 u"INSERT INTO TB_Source (title, outer_id, color, sku, outer_id_sku, num, price, "
                                 u"num_iid, sku_id, approve_status, nick) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, 89.9, ?, ?, 'onsale', '青竹小铺')"_s);
        for (int i = 0; i < Rows; ++i) {
            const QString title = u"测试宝贝 第%1款"_s.arg(i / 30);
            const QString code = u"K%1"_s.arg(i / 30);
            const QString colour = u"颜色%1"_s.arg(i % 6);
            const QString size = u"尺码:%1码"_s.arg((i % 30) / 6);
            const QString skuCode = u"K%1-%2"_s.arg(i / 30).arg(i % 30);
            target.run({Account, title, code, colour, size, skuCode, i % 50, QString::number(5300000000 + i / 30),
                        QString::number(800000 + i)});
            source.run({title, code, colour, size, skuCode, i % 50 + i % 2, QString::number(5200000000 + i / 30),
                        QString::number(900000 + i)});
        }
    });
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
    const int pairs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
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
    if (!fill(AppPaths::forDataFolder(big.path()).storeFile()))
        return 1;
    std::printf("store of %d target and %d source rows written in %.1f s\n", Rows, Rows, filling.elapsed() / 1000.0);

    const PairedTimes times = pairedMedian(
        pairs, [&] { return startUp(empty.path()); }, [&] { return startUp(big.path()); });
    const bool met = times.baselineMs > 0 && times.subjectMs > 0 && times.ratio <= 1.2;
    std::printf("start-up to the main window: empty store %.1f ms, %d rows %.1f ms, ratio %.2f (goal <= 1.20): %s\n",
                times.baselineMs, Rows, times.subjectMs, times.ratio, met ? "met" : "NOT MET");
    return met ? 0 : 2;
}
