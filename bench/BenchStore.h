#pragma once

// A throw-away store for the benchmarks, in a temporary folder.

#include "common/Prompt.h"
#include "store/TADOMain.h"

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
