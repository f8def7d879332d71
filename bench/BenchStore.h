#pragma once

// A throw-away store for the benchmarks, in a temporary folder.

#include "common/Prompt.h"
#include "store/TADOMain.h"
#include "support/MemoryKeychain.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

class SilentPrompt : public Prompt
{
public:
    void message(Icon, const QString&, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool question(Icon, const QString&, const QString&) override { return true; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

struct BenchStore
{
    QTemporaryDir dir;
    SilentPrompt prompt;
    MemoryKeychain keychain;
    TADOMain store{prompt};

    bool open() { return dir.isValid() && store.DataModuleCreate(dir.filePath(QStringLiteral("TBData/TBData.db"))); }
};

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
