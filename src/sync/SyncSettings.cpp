#include "sync/SyncSettings.h"

#include "common/Prompt.h"
#include "common/TTBAPP.h"
#include "operations/UploadGuard.h"
#include "store/Params.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

namespace {
QString flagText(bool on)
{
    return on ? u"1"_s : u"0"_s;
}
} // namespace

SyncSettings SyncSettings::read(const Params& params)
{
    SyncSettings settings;
    settings.interval = params.GetIntParam(ParamNo::SyncInterval, 0);
    settings.download = params.GetParam(ParamNo::SyncDownload) == u"1"_s;
    settings.upload = params.GetParam(ParamNo::SyncUpload) == u"1"_s;
    const UploadGuard::Thresholds guard = UploadGuard::Thresholds::read(params);
    settings.guardZeroPercent = guard.zeroPercent;
    settings.guardChangePercent = guard.changePercent;
    return settings;
}

void SyncSettings::write(const TADOMain& store, const SyncSettings& settings)
{
    const Params& params = store.params();
    // The guard's rows are made on first use.
    UploadGuard::Thresholds::read(params);
    StoreTransaction::run(store.db(), [&] {
        params.storeParam(ParamNo::SyncInterval, QString::number(settings.interval));
        params.storeParam(ParamNo::SyncDownload, flagText(settings.download));
        params.storeParam(ParamNo::SyncUpload, flagText(settings.upload));
        params.storeParam(ParamNo::GuardZeroPercent, QString::number(settings.guardZeroPercent));
        params.storeParam(ParamNo::GuardChangePercent, QString::number(settings.guardChangePercent));
    });
}

bool SyncSettings::save(Prompt& prompt, const TADOMain& store, const SyncSettings& settings)
{
    if (!StoreGuard::run(prompt, [&] { write(store, settings); }))
        return false;
    prompt.info(savedMessage());
    return true;
}

QString SyncSettings::savedMessage()
{
    return u"设置同步计划完成,请确认."_s;
}

void SyncSettings::copyTo(TTBAPP& app) const
{
    app.SyncInterval = interval;
    app.SyncDownload = download;
    app.SyncUpload = upload;
}
