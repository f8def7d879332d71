#pragma once

#include <QString>

class Params;
class Prompt;
class TADOMain;
struct TTBAPP;

// The settings of the sync plan (NM 100, 101 and 102, and the upload guard's 313 and 314) and their run-time copy in
// TTBAPP. A flag is set only when its stored value is exactly "1"; an interval that is not a whole number reads as 0,
// which never elapses.
struct SyncSettings
{
    int interval = 0; // minutes between runs
    bool download = false; // "从其他店铺:下载源宝贝库存数据"
    bool upload = false; // "上传最新库存数量到目标店铺"
    // The upload guard's thresholds (NM 313, 314), whole percent, 0 off.
    int guardZeroPercent = 50;
    int guardChangePercent = 0;

    static SyncSettings read(const Params& params);
    // All three in one transaction; throws SqlUtil::SqlError when the store refuses.
    static void write(const TADOMain& store, const SyncSettings& settings);

    // The settings dialog's "确定": stores the three and confirms it. A store failure is shown instead and
    // false is returned (the dialog stays open).
    static bool save(Prompt& prompt, const TADOMain& store, const SyncSettings& settings);
    static QString savedMessage();

    // The run-time copy the plan works with until it is started again.
    void copyTo(TTBAPP& app) const;

    friend bool operator==(const SyncSettings& a, const SyncSettings& b)
    {
        return a.interval == b.interval && a.download == b.download && a.upload == b.upload
            && a.guardZeroPercent == b.guardZeroPercent && a.guardChangePercent == b.guardChangePercent;
    }
};
