#include "sync/SyncPlan.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "operations/StockUploadJob.h"
#include "source/SourceDownloadJob.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "sync/SyncSettings.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int TickMs = 1000;

const QString Running = u"同步计划状态: 执行中...("_s;
// The upload's progress hint has no blank after the colon.
const QString UploadRunning = u"同步计划状态:执行中...("_s;
const QString LineBreak = u"\r\n"_s;
const QString LoginNeeded = u"由于上传目标店铺最新库存数量,需要有店铺的管理权限,请先\"登录\"店铺帐号."_s;

// Entries of the source or the target item list that a download would ask for.
bool hasCheckedEntries(const QSqlDatabase& db)
{
    return SqlUtil::scalar(db, u"SELECT 1 FROM TB_URL WHERE bCheck = 1 AND trim(ifnull(num_iid, '')) <> '' LIMIT 1"_s)
        .isValid();
}

bool hasTargetRows(const QSqlDatabase& db)
{
    return SqlUtil::scalar(db, u"SELECT 1 FROM TB_Object LIMIT 1"_s).isValid();
}
} // namespace

SyncPlan::SyncPlan(AppContext& ctx, Seams seams, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_seams(std::move(seams))
    , m_timer(ctx.timing().makeTimer(this, TickMs, false))
{
    m_timer->setObjectName(u"_TimerSync"_s);
    connect(m_timer, &QTimer::timeout, this, &SyncPlan::TimerSyncTimer);
    connect(&ctx.syncPlan(), &SyncPlanState::trayAnimationStopped, this, &SyncPlan::stopAnimation);
    connect(&ctx.syncPlan(), &SyncPlanState::intervalRestarted, this, &SyncPlan::restartWait);
}

QString SyncPlan::defaultHint()
{
    return u"正在执行同步计划"_s;
}

void SyncPlan::setJobs(SourceDownloadJob& download, StockUploadJob& upload, const QList<TopJob*>& targetDownloads)
{
    m_download = &download;
    m_upload = &upload;
    connect(&download, &TopJob::progressShown, this,
            [this, &download](const QString& caption) { showProgress(download, Running, caption); });
    connect(&download, &TopJob::handedToSyncPlan, this, &SyncPlan::downloadFinished);
    connect(&download, &TopJob::halted, this, [this, &download] { jobStopped(State::Downloading, download); });
    connect(&download, &TopJob::notStarted, this, [this, &download] { jobNotStarted(State::Downloading, download); });
    connect(&download, &TopJob::countdownChanged, this,
            [this, &download](const QString& text) { showCountdown(download, text); });
    connect(&upload, &TopJob::progressShown, this,
            [this, &upload](const QString& caption) { showProgress(upload, UploadRunning, caption); });
    connect(&upload, &TopJob::handedToSyncPlan, this, &SyncPlan::uploadFinished);
    connect(&upload, &StockUploadJob::nothingToUpload, this, &SyncPlan::nothingUploaded);
    // Rows a run passed by (held by a doubt, listed twice, gone from the shop) reach the seller as a notice,
    // each named once.
    connect(&upload, &StockUploadJob::runReported, this, [this](const QStringList& lines) {
        emit notified(u"同步计划: 部分SKU未上传"_s, StockUploadJob::passedByMessage(lines));
    });
    connect(&upload, &TopJob::halted, this, [this, &upload] { jobStopped(State::Uploading, upload); });
    // With nothing checked the upload has sent the plan back to waiting before it says it did not start.
    connect(&upload, &TopJob::notStarted, this, [this, &upload] { jobNotStarted(State::Uploading, upload); });
    connect(&upload, &TopJob::countdownChanged, this,
            [this, &upload](const QString& text) { showCountdown(upload, text); });
    for (TopJob* job : targetDownloads) {
        connect(job, &TopJob::progressShown, this,
                [this, job](const QString& caption) { showProgress(*job, Running, caption); });
    }
}

QString SyncPlan::account() const
{
    return m_seams.accountText ? m_seams.accountText() : m_ctx.app().UserNick;
}

QString SyncPlan::waitingHint() const
{
    return u"同步计划状态:等待中...(间隔:"_s + QString::number(m_ctx.app().SyncInterval) + u"分钟)-"_s + account();
}

QString SyncPlan::downloadedLine() const
{
    return LineBreak + u"完成下载:"_s + m_ctx.store().params().GetParam(ParamNo::SourceUpdateTime);
}

QString SyncPlan::uploadedLine(const QString& when) const
{
    return LineBreak + u"完成上传:"_s + when;
}

bool SyncPlan::start()
{
    if (isActive())
        return false;
    const SyncSettings settings = SyncSettings::read(m_ctx.store().params());
    settings.copyTo(m_ctx.app());
    if (!readyToRun())
        return false;

    emit targetListRequested();
    m_secondsWaited = 0;
    m_banEnd = QDateTime();
    m_banTicks = 0;
    m_countingDown = false;
    emit trayShownChanged(true);
    emit windowMinimiseRequested();
    m_ctx.syncPlan().setRunning(true);
    setState(State::Waiting);
    setAnimating(false);
    setHint(waitingHint());
    m_timer->start();
    return true;
}

bool SyncPlan::readyToRun()
{
    Prompt& prompt = m_ctx.prompt();
    const TTBAPP& app = m_ctx.app();
    if (!app.SyncDownload && !app.SyncUpload) {
        prompt.warning(u"请至\"设置同步计划\",选择同步项."_s);
        return false;
    }
    // The wait counts whole minutes up to the interval: with none, no run would ever come.
    if (app.SyncInterval < 1) {
        prompt.warning(u"同步间隔至少为1分钟,请至\"设置同步计划\"修改."_s);
        return false;
    }
    const QSqlDatabase db = m_ctx.store().db();
    bool sources = false;
    if (!StoreGuard::run(prompt, [&] { sources = hasCheckedEntries(db); }))
        return false;
    if (!sources) {
        prompt.warning(u"没有配置下载源,请进入<配置源下载源>进行配置勾选"_s);
        return false;
    }
    if (!app.SyncUpload)
        return true;
    if (!sessionHeld()) {
        prompt.warning(LoginNeeded);
        return false;
    }
    bool targets = false;
    if (!StoreGuard::run(prompt, [&] { targets = hasTargetRows(db); }))
        return false;
    if (!targets) {
        prompt.warning(u"请先通过\"下载目标店铺宝贝列表\"进行初始化目标店铺宝贝列表."_s);
        return false;
    }
    return true;
}

void SyncPlan::cancel()
{
    if (!isActive())
        return;
    m_timer->stop();
    m_secondsWaited = 0;
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    m_ctx.syncPlan().setRunning(false);
    emit windowRestoreRequested();
    setAnimating(false);
    setState(State::Inactive);
    emit trayShownChanged(false);
}

void SyncPlan::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void SyncPlan::setHint(const QString& hint)
{
    m_hint = hint;
    emit hintChanged(hint);
}

void SyncPlan::setAnimating(bool animating)
{
    if (m_animating == animating)
        return;
    m_animating = animating;
    emit animationChanged(animating);
}

void SyncPlan::TimerSyncTimer()
{
    if (!isActive()) {
        m_timer->stop();
        return;
    }
    ++m_secondsWaited;
    emit ticked(m_secondsWaited);
    // An interval of 0 or less never elapses.
    const qint64 due = qint64(m_ctx.app().SyncInterval) * 60;
    if (due <= 0 || m_secondsWaited < due || banHolds())
        return;
    // A job never starts under an open dialog: the run waits for the first tick after it has closed.
    if (m_seams.modalWindowOpen && m_seams.modalWindowOpen())
        return;
    beginRun();
}

void SyncPlan::beginRun()
{
    m_secondsWaited = 0;
    m_banEnd = QDateTime();
    m_banTicks = 0;
    m_countingDown = false;
    m_timer->stop();
    setHint(Running + account() + u')');
    setAnimating(true);
    const TTBAPP& app = m_ctx.app();
    if (app.SyncDownload || !app.SyncUpload)
        startDownload();
    else
        startUpload();
}

void SyncPlan::startDownload()
{
    Q_ASSERT(m_download);
    setState(State::Downloading);
    // Cancelled by a listener of the state change: nothing more starts.
    if (m_state != State::Downloading)
        return;
    // The user's download runs: the run takes it as its step rather than queueing a second one.
    if (m_download->isRunning()) {
        m_download->joinPlan();
        return;
    }
    // Starts now or waits for what runs; one that does not start at all says so (notStarted).
    m_download->start(WorkCoordinator::Origin::Plan);
}

bool SyncPlan::sessionHeld() const
{
    return m_seams.uploadEnabled ? m_seams.uploadEnabled() : !m_ctx.app().SessionKey.isEmpty();
}

void SyncPlan::startUpload()
{
    Q_ASSERT(m_upload);
    setState(State::Uploading);
    if (m_state != State::Uploading)
        return;
    // Logged out since the plan started: nothing goes to the shop without its session.
    if (!sessionHeld()) {
        stallWith(LoginNeeded);
        return;
    }
    if (m_upload->isRunning()) {
        m_upload->joinPlan();
        return;
    }
    // The download's end asked for the target list first: the upload waits for its rows.
    m_upload->UploadClick(WorkCoordinator::Origin::Plan);
}

void SyncPlan::stall()
{
    m_timer->stop();
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    setState(State::Stalled);
}

void SyncPlan::waitAgain()
{
    setAnimating(false);
    m_secondsWaited = 0;
    setState(State::Waiting);
    m_timer->start();
}

void SyncPlan::downloadFinished()
{
    if (m_state != State::Downloading)
        return;
    if (!m_ctx.app().SyncUpload) {
        setHint(waitingHint() + downloadedLine());
        waitAgain();
        return;
    }
    setHint(u"同步计划状态:("_s + account() + u')' + downloadedLine() + LineBreak + u"正在上传..."_s);
    startUpload();
}

void SyncPlan::uploadFinished()
{
    if (m_state != State::Uploading)
        return;
    const TTBAPP& app = m_ctx.app();
    QString hint = waitingHint();
    if (app.SyncDownload)
        hint += downloadedLine();
    if (app.SyncUpload)
        hint += uploadedLine(m_ctx.store().params().GetParam(ParamNo::TargetUpdateTime));
    setHint(hint);
    waitAgain();
}

void SyncPlan::nothingUploaded()
{
    // The user's upload with nothing checked is not the run's.
    if (m_state != State::Uploading || !m_upload->reportsToPlan())
        return;
    // No upload ran, so no upload time was stored: the line tells when the plan looked.
    const QString now = QLocale::system().toString(m_ctx.clock().now(), QLocale::ShortFormat);
    setHint(waitingHint() + downloadedLine() + uploadedLine(now));
    waitAgain();
}

void SyncPlan::jobStopped(State runState, const TopJob& job)
{
    const TopJob::StopReason& reason = job.stopReason();
    // A job the user ran between two runs, or beside a step of the run that waits, is not the run's end; its
    // ban holds for the next run all the same.
    if (m_state != runState || !job.reportsToPlan()) {
        if (reason.kind == TopJob::StopReason::Kind::CallLimit && isActive())
            noteBan(reason.until);
        return;
    }
    if (reason.kind == TopJob::StopReason::Kind::NetworkGiveUp)
        retryAtNextInterval(reason.message);
    else if (reason.kind == TopJob::StopReason::Kind::CallLimit)
        retryAfterBan(reason.message, reason.until);
    else
        stallWith(reason.message.isEmpty() ? u"\""_s + job.work().name + u"\"未能完成"_s : reason.message);
}

void SyncPlan::jobNotStarted(State runState, const TopJob& job)
{
    if (m_state != runState || !job.reportsToPlan())
        return;
    stallWith(u"\""_s + job.work().name + u"\"未能开始"_s);
}

QString SyncPlan::now() const
{
    return m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

void SyncPlan::stallWith(const QString& reason)
{
    setHint(u"同步计划已停止 "_s + now() + LineBreak + reason);
    emit notified(u"同步计划已停止"_s, reason);
    stall();
}

void SyncPlan::retryAtNextInterval(const QString& reason)
{
    setHint(waitingHint() + LineBreak + u"上次执行失败 "_s + now() + u": "_s + reason);
    emit notified(u"同步计划执行失败"_s, reason + LineBreak + u"将在下次同步时间再试."_s);
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    waitAgain();
}

void SyncPlan::retryAfterBan(const QString& reason, const QDateTime& until)
{
    noteBan(until);
    const QString when = until.toString(u"yyyy/MM/dd HH:mm:ss"_s);
    setHint(waitingHint() + LineBreak + u"上次执行失败 "_s + now() + u": "_s + reason + LineBreak + u"下次执行不早于 "_s
            + when);
    emit notified(u"同步计划执行失败"_s, reason + LineBreak + u"将在 "_s + when + u" 之后再试."_s);
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    waitAgain();
}

void SyncPlan::noteBan(const QDateTime& until)
{
    if (m_banEnd.isValid() && m_banEnd >= until)
        return;
    m_banEnd = until;
    // Counted from the wait that starts now: the plan's wait after the run, or the one already under way.
    const qint64 left = std::max<qint64>(m_ctx.clock().now().secsTo(until), 0);
    m_banTicks = (m_state == State::Waiting ? m_secondsWaited : 0) + left;
}

bool SyncPlan::banHolds() const
{
    if (!m_banEnd.isValid())
        return false;
    // Whichever comes first: the clock at the ban's end (a machine that slept through part of it), or as many
    // ticks as the ban had seconds (a clock set back meanwhile).
    return m_ctx.clock().now() < m_banEnd && m_secondsWaited < m_banTicks;
}

void SyncPlan::showCountdown(const TopJob& job, const QString& text)
{
    // Only the run's own jobs: one the user runs has its own panel and status bar.
    if (!job.reportsToPlan() || (m_state != State::Downloading && m_state != State::Uploading))
        return;
    if (text.isEmpty()) {
        if (std::exchange(m_countingDown, false))
            setHint(m_hintBeforeCountdown);
        return;
    }
    if (!std::exchange(m_countingDown, true))
        m_hintBeforeCountdown = m_hint;
    setHint(m_hintBeforeCountdown + LineBreak + text);
}

void SyncPlan::showProgress(const TopJob& job, const QString& status, const QString& caption)
{
    // The hint follows the plan's own steps only: a job the user runs would leave it saying that the plan
    // runs - or hide that it stopped.
    if (isActive() && job.reportsToPlan())
        setHint(status + account() + u')' + LineBreak + caption);
}

void SyncPlan::restartWait()
{
    if (!isActive())
        return;
    // A step of the run that still waits would run into the next interval.
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    m_secondsWaited = 0;
    setState(State::Waiting);
    m_timer->start();
}

void SyncPlan::stopAnimation()
{
    setAnimating(false);
}
