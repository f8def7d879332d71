#pragma once

// A throw-away store for the benchmarks, in a temporary folder.

#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#if defined(Q_OS_WIN)
#define NOMINMAX
#include <windows.h>

#include <psapi.h> // needs windows.h first
#endif

class SilentPrompt : public Prompt
{
public:
    void message(Icon, const QString&, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool question(Icon, const QString&, const QString&) override { return true; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    SaveTarget saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool previewImport(CsvImportPreview&) override { return true; }
};

struct BenchStore
{
    QTemporaryDir dir;
    SilentPrompt prompt;
    MemoryKeychain keychain;
    TADOMain store{prompt};

    bool open() { return dir.isValid() && store.DataModuleCreate(dir.filePath(QStringLiteral("TBData/TBData.db"))); }
};

// Replaces the target rows and the source rows with this many of each, in pairs: items of 30 SKUs, 6 colours x
// 5 sizes, so that every key occurs once on each side; every other pair differs in quantity. The store is
// checkpointed afterwards, so that reads come from its file as after a start, not from the write-ahead log.
inline void fillPairedRows(const QSqlDatabase& db, const QString& account, int rows)
{
    using namespace Qt::StringLiterals;
    StoreTransaction::run(db, [&] {
        SqlUtil::exec(db, u"DELETE FROM TB_Object"_s);
        SqlUtil::exec(db, u"DELETE FROM TB_Source"_s);
        PreparedStatement target(db,
                                 u"INSERT INTO TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, num, "
                                 u"price, num_iid, sku_id, approve_status, sku_properties, oldcode, is_fenxiao) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, ?, 99.5, ?, ?, 'onsale', '1:2;3:4', ?, 0)"_s);
        PreparedStatement source(db,
                                 u"INSERT INTO TB_Source (title, outer_id, color, sku, outer_id_sku, num, price, "
                                 u"num_iid, sku_id, approve_status, nick, oldcode) "
                                 u"VALUES (?, ?, ?, ?, ?, ?, 89.9, ?, ?, 'onsale', '青竹小铺', ?)"_s);
        for (int i = 0; i < rows; ++i) {
            const QString title = u"测试宝贝 连衣裙 第%1款"_s.arg(i / 30);
            const QString code = u"K%1"_s.arg(i / 30);
            const QString color = u"颜色%1"_s.arg(i % 6);
            const QString size = u"尺码:%1码"_s.arg((i % 30) / 6);
            const QString skuCode = u"K%1-%2"_s.arg(i / 30).arg(i % 30);
            const QString oldcode = u"H%1"_s.arg(i / 30);
            // Every other row differs in quantity.
            target.run({account, title, code, color, size, skuCode, i % 50, QString::number(5300000000 + i / 30),
                        QString::number(800000 + i), oldcode});
            source.run({title, code, color, size, skuCode, i % 2 == 0 ? i % 50 : i % 50 + 1,
                        QString::number(5200000000 + i / 30), QString::number(900000 + i), oldcode});
        }
    });
    SqlUtil::exec(db, u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
}

// The median of repeated runs of fn, in milliseconds.
inline double medianMs(int runs, const std::function<double()>& fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(fn());
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Baseline and subject timed in interleaved pairs (baseline, subject, baseline, subject...); each returns
// its time in milliseconds. The figures are the medians of the times and of the per-pair ratios
// subject/baseline, so that a machine busy with other work slows both sides of a pair alike.
struct PairedTimes
{
    double baselineMs = 0;
    double subjectMs = 0;
    double ratio = 0;
};

inline PairedTimes pairedMedian(int pairs, const std::function<double()>& baseline,
                                const std::function<double()>& subject)
{
    std::vector<double> base;
    std::vector<double> subj;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        base.push_back(baseline());
        subj.push_back(subject());
        ratios.push_back(subj.back() / std::max(base.back(), 1e-6));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    return {median(base), median(subj), median(ratios)};
}

// The store size a benchmark runs at: "--rows N", "--big" for 200,000, else its default.
inline int rowsArgument(const QStringList& arguments, int defaultRows)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--rows"));
    if (at >= 0 && at + 1 < arguments.size() && arguments.at(at + 1).toInt() > 0)
        return arguments.at(at + 1).toInt();
    return arguments.contains(QStringLiteral("--big")) ? 200000 : defaultRows;
}

// The resident memory of this process in MB; -1 where it cannot be read.
inline double residentMb()
{
#if defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return counters.WorkingSetSize / 1048576.0;
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024.0;
    }
    return -1;
#endif
}

// One figure for the benchmark table that bench/run_all.sh gathers from every benchmark's output, as
// "TABLE|benchmark|figure|rows|baseline ms|subject ms|ratio|goal|met|resident MB". A time or ratio below 0
// is left empty; the resident memory is this process's at the time of the line.
struct TableLine
{
    const char* benchmark;
    QString figure;
    int rows = 0;
    double baselineMs = -1;
    double subjectMs = -1;
    double ratio = -1;
    QString goal;
    bool met = false;
};

inline void printTableLine(const TableLine& line)
{
    const auto number
        = [](double value, int decimals) { return value < 0 ? QString() : QString::number(value, 'f', decimals); };
    std::printf("TABLE|%s|%s|%d|%s|%s|%s|%s|%s|%s\n", line.benchmark, qPrintable(line.figure), line.rows,
                qPrintable(number(line.baselineMs, 1)), qPrintable(number(line.subjectMs, 1)),
                qPrintable(number(line.ratio, 3)), qPrintable(line.goal), line.met ? "met" : "NOT MET",
                qPrintable(number(residentMb(), 0)));
    std::fflush(stdout);
}
