// Importing a custom stock list of 100,000 lines (--rows N) (read, split, convert, insert in slices across turns of
// the event loop, progress caption per line) against a bare prepared insert of the same rows in one
// transaction. Target: at most 2x.

#include "BenchStore.h"
#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Gbk.h"
#include "common/Timing.h"
#include "source/CustomListImport.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
constexpr int Runs = 5;

// Each line is an item code K(i/12), one of 3 colours, one of 4 sizes, a SKU code K(i/12)-(i%12),
// an article code and a quantity i%50, so twelve lines share an item. For example, i = 25 gives
// K2, 颜色1, 尺码1, K2-1, 货号2, 25.
QList<QStringList> rows(int lines)
{
    QList<QStringList> list;
    for (int i = 0; i < lines; ++i) {
        list << QStringList{u"K%1"_s.arg(i / 12),    u"颜色%1"_s.arg(i % 3),
                            u"尺码%1"_s.arg(i % 4),  u"K%1-%2"_s.arg(i / 12).arg(i % 12),
                            u"货号%1"_s.arg(i / 12), QString::number(i % 50)};
    }
    return list;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = rowsArgument(app.arguments(), 100000);
    BenchStore bench;
    if (!bench.open())
        return 1;
    const QSqlDatabase db = bench.store.db();
    const Timing timing;
    const SystemClock clock;
    AppContext ctx(bench.prompt, timing, clock, Endpoints::builtIn(), AppPaths(), bench.store, bench.keychain);

    // The rows are built once and serve both the file and the bare insert, so both sides store
    // exactly the same values.
    const QList<QStringList> data = rows(lines);
    QString text;
    // No field contains a comma or a quote, so a plain join with CRLF line ends makes a valid file
    // without quoting.
    for (const QStringList& row : data)
        text += row.join(u',') + u"\r\n"_s;
    const QString path = bench.dir.filePath(u"stock.csv"_s);
    QFile file(path);
    // The file is written in GBK through Gbk::encode; a negative write count means it failed, and
    // the benchmark exits with 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(Gbk::encode(text)) < 0)
        return 1;
    file.close();

    // One importer serves every run.
    CustomListImport importer(ctx, CustomList::Kind::Stock);
    // The time covers everything from the call until finished ends the local loop, including the
    // turns of the event loop between slices.
    const auto import = [&] {
        QEventLoop loop;
        QObject::connect(&importer, &CustomListImport::finished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        importer.importFile(path, false);
        loop.exec();
        return timer.nsecsElapsed() / 1e6;
    };
    // The DELETE runs inside the timed transaction, so every run starts from an empty table and
    // the baseline also pays for clearing it.
    const auto bareInsert = [&] {
        QElapsedTimer timer;
        timer.start();
        StoreTransaction::run(db, [&] {
            SqlUtil::exec(db, u"DELETE FROM TB_Source_Stock"_s);
            PreparedStatement insert(db,
                                     u"INSERT INTO TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode, "
                                     u"num) VALUES (?, ?, ?, ?, ?, ?)"_s);
            for (const QStringList& row : data)
                insert.run({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5).toLongLong()});
        });
        return timer.nsecsElapsed() / 1e6;
    };
    int imported = 0;
    // The count is read after import() has returned its time, so it is not timed; imported holds
    // the last run's count.
    const PairedTimes times = pairedMedian(Runs, bareInsert, [&] {
        const double ms = import();
        imported = SqlUtil::scalar(db, u"SELECT COUNT(*) FROM TB_Source_Stock"_s).toInt();
        return ms;
    });
    const double importMs = times.subjectMs;
    const double bareMs = times.baselineMs;
    const double ratio = times.ratio;
    std::printf("custom stock list import: %d lines, %d imported\n", lines, imported);
    std::printf("  import %.1f ms, bare prepared insert %.1f ms, ratio %.2f (target <= 2.00): %s\n", importMs, bareMs,
                ratio, ratio <= 2.0 ? "met" : "NOT MET");
    // The table line also needs every line imported to count as met, while the exit code depends
    // on the ratio alone.
    printTableLine({"stock list import", u"import against a bare prepared insert"_s, lines, bareMs, importMs, ratio,
                    u"<= 2.00"_s, ratio <= 2.0 && imported == lines});
    return ratio <= 2.0 ? 0 : 2;
}
