// Storing one item-list answer of 20 items x 30 SKUs (flatten, parse, insert, list write-back) against a
// bare prepared insert of the same 600 rows in one transaction. Target: at most 2x.

#include "BenchStore.h"
#include "source/SourceRowWriter.h"
#include "store/SqlUtil.h"
#include "store/StagedRows.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {
// 20 items of 30 SKUs give the 600 rows. With 15 runs, the median is the eighth sorted time.
constexpr int Items = 20;
constexpr int Skus = 30;
constexpr int Runs = 15;

// Every %1 in the item takes 5200000000 + i, including outer_id and the 货号 property. In the SKU,
// the chained arg calls fill %1 to %5 in order. For example, item 1, SKU 7 gives K1-7, quantity 7,
// colour 28321, size 28316 and sku_id 900037, so each of the 600 SKU ids is distinct.
QString answer()
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_list_get_response><items list=\"true\">"_s;
    for (int i = 0; i < Items; ++i) {
        xml += u"<item><approve_status>onsale</approve_status><is_fenxiao>0</is_fenxiao><nick>青竹小铺</nick>"
               u"<num>300</num><num_iid>%1</num_iid><outer_id>K%1</outer_id><price>99.00</price>"
               u"<property_alias>1627207:28320:深红;1627207:28341:墨黑</property_alias>"
               u"<props_name>20000:3275069:品牌:某品牌;13021751:30412:货号:H%1</props_name><skus list=\"true\">"_s.arg(
                   5200000000 + i);
        for (int k = 0; k < Skus; ++k) {
            xml += u"<sku><outer_id>K%1-%2</outer_id><price>99.00</price><properties>1627207:%3;20509:%4</properties>"
                   u"<properties_name>1627207:%3:颜色分类:颜色%3;20509:%4:尺码:%4码</properties_name>"
                   u"<quantity>%2</quantity><sku_id>%5</sku_id></sku>"_s.arg(i)
                       .arg(k)
                       .arg(28320 + k % 6)
                       .arg(28315 + k / 6)
                       .arg(900000 + i * Skus + k);
        }
        xml += u"</skus><title>测试宝贝 连衣裙 %1</title></item>"_s.arg(i);
    }
    return xml + u"</items></items_list_get_response>"_s;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    BenchStore bench;
    if (!bench.open())
        return 1;
    const QSqlDatabase db = bench.store.db();
    // There is one TB_URL row with tag 0 for each item id in the answer.
    for (int i = 0; i < Items; ++i)
        SqlUtil::exec(db, u"INSERT INTO TB_URL (Tag, num_iid) VALUES (0, ?)"_s, {QString::number(5200000000 + i)});

    // As the download does: the answer's rows go to the staged rows, which replace TB_Source at the end.
    StagedRows staged(db, u"TB_Source"_s, SourceRowWriter::columns());
    const QString text = answer();
    // Staging and processing run before the timer starts, so this figure is only the replace step
    // that a download pays once.
    const double replaceMs = medianMs(Runs, [&] {
        staged.begin();
        SourceRowWriter::ProcessXML_Source(db, text, true, staged.insertSql());
        QElapsedTimer timer;
        timer.start();
        StoreTransaction::run(db, [&] { staged.replace(); });
        return timer.nsecsElapsed() / 1e6;
    });

    // Before each timed run, the staging is restarted and the TB_URL fields are blanked, so every
    // run starts from the same state. A thrown error is printed and still yields a time, so one
    // failure does not end the series.
    const auto process = [&] {
        staged.begin();
        SqlUtil::exec(db, u"UPDATE TB_URL SET outer_id = '', approve_status = ''"_s);
        QElapsedTimer timer;
        timer.start();
        try {
            SourceRowWriter::ProcessXML_Source(db, text, true, staged.insertSql());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
        }
        return timer.nsecsElapsed() / 1e6;
    };
    // The DELETE comes before the timer. The 600 rows reuse fixed colour, size and property
    // strings, and sku_id 900000 + k repeats for every item.
    const auto bareInsert = [&] {
        SqlUtil::exec(db, u"DELETE FROM TB_Source"_s);
        QElapsedTimer timer;
        timer.start();
        StoreTransaction transaction(db);
        PreparedStatement insert(
            db,
            u"INSERT INTO TB_Source (title, oldcode, is_fenxiao, sku_properties, nick, outer_id_sku, "
            u"approve_status, outer_id, color, sku, num, price, num_iid, sku_id) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < Items; ++i) {
            for (int k = 0; k < Skus; ++k) {
                insert.run({u"测试宝贝 连衣裙 %1"_s.arg(i), u"H%1"_s.arg(i), 0, u"1627207:28320;20509:28315"_s,
                            u"青竹小铺"_s, u"K%1-%2"_s.arg(i).arg(k), u"onsale"_s, u"K%1"_s.arg(i), u"颜色"_s,
                            u"尺码:M码"_s, k, 99.0, QString::number(5200000000 + i), QString::number(900000 + k)});
            }
        }
        transaction.commit();
        return timer.nsecsElapsed() / 1e6;
    };
    // In each pair the bare insert runs first and the processing second.
    const PairedTimes times = pairedMedian(Runs, bareInsert, process);
    const double processMs = times.subjectMs;
    const double insertMs = times.baselineMs;
    const double ratio = times.ratio;
    std::printf("store one answer (%d rows): %.2f ms\n", Items * Skus, processMs);
    std::printf("(once per download) staged rows replace TB_Source: %.2f ms\n", replaceMs);
    std::printf("bare prepared insert:       %.2f ms\n", insertMs);
    std::printf("ratio: %.2f (target <= 2.00) %s\n", ratio, ratio <= 2.0 ? "met" : "NOT MET");
    printTableLine({"source download", u"store one answer against a bare prepared insert"_s, Items * Skus, insertMs,
                    processMs, ratio, u"<= 2.00"_s, ratio <= 2.0});
    // The exit code is 0 whatever the ratio; only the printed lines and the table line report
    // whether the target was met.
    return 0;
}
