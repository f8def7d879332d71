// Filling the source list with 100,000 rows (--rows N, --big: 200,000) against the query that reads them.
// "Query": count, run and read every record into list rows (ChunkedFill, through the event loop).
// "Fill": hand the rows to the list model shown by its view and lay the view out and paint it once.
// Target: the fill at most 0.2x the query. The bare read (every column of every record, no list rows)
// is printed as well, to show what turning records into rows costs.

#include "BenchStore.h"
#include "common/ChunkedFill.h"
#include "common/ReportListModel.h"
#include "common/StoreWrites.h"
#include "common/Timing.h"
#include "source/SourceColumns.h"
#include "source/SourceList.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "widgets/ReportListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace {
constexpr int DefaultRows = 100000;
constexpr int Runs = 5;
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = rowsArgument(app.arguments(), DefaultRows);
    BenchStore bench;
    if (!bench.open())
        return 1;
    const QSqlDatabase db = bench.store.db();
    {
        StoreTransaction transaction(db);
        PreparedStatement insert(db,
                                 u"INSERT INTO TB_Source (title, outer_id, color, sku, outer_id_sku, num, price, "
                                 u"num_iid, sku_id, approve_status, nick, sku_properties, oldcode) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'onsale', '青竹小铺', '1:2;3:4', ?)"_s);
        for (int i = 0; i < rows; ++i) {
            insert.run({u"测试宝贝 连衣裙 第%1款"_s.arg(i / 30), u"K%1"_s.arg(i / 30), u"颜色%1"_s.arg(i % 6),
                        u"尺码:%1码"_s.arg(i % 5), u"K%1-%2"_s.arg(i / 30).arg(i % 30), i % 50, 99.5,
                        QString::number(5200000000 + i / 30), QString::number(900000 + i), u"H%1"_s.arg(i / 30)});
        }
        transaction.commit();
    }
    const SourceList::Query query = SourceList::buildQuery(SourceList::All, 0, QString());
    const Timing timing;

    const double bareMs = medianMs(Runs, [&] {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery rows = SqlUtil::exec(db, query.sql, query.values, true);
        qint64 touched = 0;
        while (rows.next()) {
            for (int c = 0; c < 16; ++c)
                touched += rows.value(c).isValid();
        }
        return touched > 0 ? timer.nsecsElapsed() / 1e6 : -1.0;
    });

    QList<ListRow> read;
    StoreWrites writes;
    const auto readRows = [&] {
        ChunkedFill fill(timing, writes, StoreWrites::SourceRows | StoreWrites::TargetRows);
        QEventLoop loop;
        QObject::connect(&fill, &ChunkedFill::finished, &loop, [&](const QList<ListRow>& rows) {
            read = rows;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        fill.start(query.fillSource(db), &SourceList::rowFrom);
        loop.exec();
        return timer.nsecsElapsed() / 1e6;
    };

    ReportListModel model(SourceColumns::sourceList(), {false, true});
    ReportListView view(&model, u"bench"_s, nullptr);
    view.resize(1200, 320);
    view.show();
    QCoreApplication::processEvents();
    const auto fill = [&] {
        model.clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        model.setRows(read);
        view.repaint();
        QCoreApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    };
    const PairedTimes times = pairedMedian(Runs, readRows, fill);
    const double queryMs = times.baselineMs;
    const double fillMs = times.subjectMs;
    const double ratio = times.ratio;
    std::printf("bare read of %d records:        %.1f ms\n", rows, bareMs);
    std::printf("query (records into list rows): %.1f ms\n", queryMs);
    std::printf("fill (model, view, one paint):  %.1f ms\n", fillMs);
    std::printf("ratio fill/query: %.3f (target <= 0.20) %s\n", ratio, ratio <= 0.2 ? "met" : "NOT MET");
    printTableLine({"source list", u"fill (model, view, paint) against the query"_s, rows, queryMs, fillMs, ratio,
                    u"<= 0.20"_s, ratio <= 0.2});
    return 0;
}
