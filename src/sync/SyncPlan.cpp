#include "sync/SyncPlan.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "operations/StockUploadJob.h"
#include "source/SourceDownloadJob.h"
#include "store/RunLog.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "sync/DailySummary.h"
#include "sync/NoticeSender.h"
#include "sync/RunRecorder.h"
#include "sync/SyncSettings.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int TickMs = 1000;
// How long the login at a resume may take by itself before the seller is told that it waits for them.
constexpr int ResumeLoginGraceMs = 120 * 1000;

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
    connect(&ctx.syncPlan(), &SyncPlanState::told, this, &SyncPlan::recordTold);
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
        m_run.details << lines;
        notify(u"同步计划: 部分SKU未上传"_s, StockUploadJob::passedByMessage(lines));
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
    activate();
    setState(State::Waiting);
    setHint(waitingHint());
    return true;
}

void SyncPlan::activate()
{
    emit targetListRequested();
    m_secondsWaited = 0;
    m_banEnd = QDateTime();
    m_banTicks = 0;
    m_countingDown = false;
    m_trouble.clear();
    emit trayShownChanged(true);
    emit windowMinimiseRequested();
    m_ctx.syncPlan().setRunning(true);
    storeRunning(true);
    setAnimating(false);
    m_timer->start();
}

void SyncPlan::storeRunning(bool running)
{
    quietly([&] {
        const Params& params = m_ctx.store().params();
        const QString value = running ? u"1"_s : u"0"_s;
        params.EnsureParam(ParamNo::PlanRunning, value, u"同步计划在程序退出时正在执行"_s);
        params.storeParam(ParamNo::PlanRunning, value);
    });
}

bool SyncPlan::ranAtExit() const
{
    QString value;
    quietly([&] { value = m_ctx.store().params().GetParam(ParamNo::PlanRunning); });
    return value.trimmed() == u"1"_s;
}

bool SyncPlan::resumeAtStart()
{
    if (isActive() || !ranAtExit())
        return false;
    const SyncSettings settings = SyncSettings::read(m_ctx.store().params());
    settings.copyTo(m_ctx.app());
    // Nobody may be at the screen: what keeps the plan from starting goes to the log and a notice.
    m_quietStart = true;
    const bool loginNeeded = m_ctx.app().SyncUpload && !sessionHeld();
    const bool ready = readyToRun(!loginNeeded);
    m_quietStart = false;
    if (!ready) {
        // Told once: what keeps it from starting needs the seller, who starts it again.
        storeRunning(false);
        return false;
    }
    activate();
    if (loginNeeded) {
        stall();
        setHint(u"同步计划已暂停 "_s + now() + LineBreak + u"程序重新启动后,正在自动登录店铺帐号."_s);
        emit loginRequested();
        // The login the program does by itself needs nobody; one that has not come about after a while needs
        // the seller, who hears of it.
        m_ctx.timing().singleShot(ResumeLoginGraceMs, this, [this] {
            if (m_state != State::Stalled || !m_trouble.isEmpty())
                return;
            const QString reason
                = u"程序重新启动后,同步计划等待登录店铺帐号:自动登录没有完成,请在本机登录(例如输入验证码)."_s;
            setHint(u"同步计划已暂停 "_s + now() + LineBreak + reason);
            m_trouble = reason;
            logSkipped(reason, RunLog::Ending::NeedsLogin, u"同步计划等待登录"_s);
        });
        return true;
    }
    setState(State::Waiting);
    setHint(waitingHint());
    return true;
}

bool SyncPlan::runNow()
{
    if (m_state != State::Waiting) {
        m_ctx.prompt().info(isActive() ? u"同步计划正在执行或等待登录,请稍候."_s : u"同步计划未在执行."_s);
        return false;
    }
    if (banHolds()) {
        m_ctx.prompt().info(u"接口调用超限,需等到 "_s + m_banEnd.toString(u"yyyy/MM/dd HH:mm:ss"_s)
                            + u" 之后才能继续."_s);
        return false;
    }
    beginRun();
    return true;
}

bool SyncPlan::readyToRun(bool needSession)
{
    Prompt& prompt = m_quietStart ? m_ctx.syncPlan().runPrompt() : m_ctx.prompt();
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
    if (needSession && !sessionHeld()) {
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
    // A run under way ends in the log as cancelled; its job goes on to its end.
    if (m_run.id != 0)
        closeRun(RunLog::Ending::Cancelled, u"同步计划已取消"_s);
    m_ctx.syncPlan().setRunning(false);
    storeRunning(false);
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
    // Held for the seller: the plan goes on once a new login holds a session.
    if (m_state == State::Stalled) {
        if (canResume() && !(m_seams.modalWindowOpen && m_seams.modalWindowOpen()))
            resumeFromHold();
        return;
    }
    if (m_state != State::Waiting)
        return;
    ++m_secondsWaited;
    emit ticked(m_secondsWaited);
    // An interval of 0 or less never elapses.
    const qint64 due = qint64(m_ctx.app().SyncInterval) * 60;
    if (due <= 0 || m_secondsWaited < due || banHolds())
        return;
    // A job never starts under an open dialog: the run waits for the first tick after it has closed, and the
    // hint says so.
    if (m_seams.modalWindowOpen && m_seams.modalWindowOpen()) {
        if (m_secondsWaited == due)
            setHint(m_hint + LineBreak + u"等待对话框关闭后执行"_s);
        return;
    }
    beginRun();
}

void SyncPlan::beginRun()
{
    openRun();
    startSteps();
}

void SyncPlan::openRun()
{
    m_secondsWaited = 0;
    m_banEnd = QDateTime();
    m_banTicks = 0;
    m_countingDown = false;
    setHint(Running + account() + u')');
    setAnimating(true);
    openRunEntry();
}

void SyncPlan::startSteps()
{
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
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    m_sessionAtHold = m_ctx.app().SessionKey;
    m_loggedInSinceHold = false;
    setAnimating(false);
    setState(State::Stalled);
    // The seller logs in in the main window: it comes back while the plan waits, and goes again when it goes on.
    emit windowRestoreRequested();
}

bool SyncPlan::canResume() const
{
    // A login since the hold: a new session, or the same one after the app settings were mended and the seller
    // logged in again.
    return sessionHeld() && (m_loggedInSinceHold || m_ctx.app().SessionKey != m_sessionAtHold);
}

void SyncPlan::noteLogin()
{
    m_loggedInSinceHold = true;
}

void SyncPlan::resumeFromHold()
{
    emit windowMinimiseRequested();
    openRun();
    // Only a hold the seller was told of is worth its end.
    if (!m_trouble.isEmpty())
        notify(u"同步计划已恢复"_s, u"已重新登录店铺帐号,同步计划继续执行."_s);
    m_trouble.clear();
    startSteps();
}

void SyncPlan::waitAgain()
{
    setAnimating(false);
    m_secondsWaited = 0;
    setState(State::Waiting);
}

void SyncPlan::downloadFinished()
{
    if (m_state != State::Downloading)
        return;
    addCounts(*m_download);
    if (!m_ctx.app().SyncUpload) {
        setHint(waitingHint() + downloadedLine());
        closeRun(RunLog::Ending::Done, QString());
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
    addCounts(*m_upload);
    closeRun(m_run.held > 0 ? RunLog::Ending::DoubtHeld : RunLog::Ending::Done, QString());
    waitAgain();
}

void SyncPlan::nothingUploaded()
{
    // The user's upload with nothing checked is not the run's.
    if (m_state != State::Uploading || !m_upload->reportsToPlan())
        return;
    // No upload ran, so no upload time was stored: the line tells when the plan looked.
    // Written as the stored upload times are, whatever the system's locale.
    const QString now = m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    setHint(waitingHint() + downloadedLine() + uploadedLine(now));
    addCounts(*m_upload);
    closeRun(m_run.held > 0 ? RunLog::Ending::DoubtHeld : RunLog::Ending::Done, QString());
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
    addCounts(job);
    const QString message = reason.message.isEmpty() ? u"\""_s + job.work().name + u"\"未能完成"_s : reason.message;
    switch (reason.kind) {
    case TopJob::StopReason::Kind::NetworkGiveUp:
        retryAtNextInterval(message, RunLog::Ending::GaveUp);
        break;
    case TopJob::StopReason::Kind::CallLimit:
        retryAfterBan(message, reason.until);
        break;
    case TopJob::StopReason::Kind::ErrorResponse:
        if (reason.needsSeller)
            stallWith(message + LineBreak + u"请重新登录店铺帐号(或检查应用设置),登录后同步计划自动继续."_s);
        else
            retryAtNextInterval(message, RunLog::Ending::Failed);
        break;
    case TopJob::StopReason::Kind::Cancelled:
        retryAtNextInterval(message, RunLog::Ending::Cancelled);
        break;
    default:
        retryAtNextInterval(message, RunLog::Ending::Failed);
        break;
    }
}

void SyncPlan::jobNotStarted(State runState, const TopJob& job)
{
    if (m_state != runState || !job.reportsToPlan())
        return;
    if (&job == m_upload && m_upload->heldByGuard()) {
        addCounts(job);
        const UploadGuard::Counts counts = *m_upload->heldByGuard();
        retryAtNextInterval(u"上传已暂停,未发送任何数据:"_s + UploadGuard::countsText(counts) + LineBreak
                                + u"请核对源店铺的库存;确认无误后请手动\"上传最新库存到目标店铺\"."_s,
                            RunLog::Ending::GuardHeld, u"guard"_s);
        return;
    }
    // Why it did not start was told to the run (its log entry holds the lines).
    const QString why = m_run.details.isEmpty() ? QString() : LineBreak + m_run.details.constLast();
    retryAtNextInterval(u"\""_s + job.work().name + u"\"未能开始"_s + why, RunLog::Ending::Skipped);
}

QString SyncPlan::now() const
{
    return m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

void SyncPlan::stallWith(const QString& reason, RunLog::Ending ending)
{
    setHint(u"同步计划已暂停 "_s + now() + LineBreak + reason);
    if (m_trouble != reason)
        notify(u"同步计划已暂停"_s, reason);
    m_trouble = reason;
    closeRun(ending, reason);
    stall();
}

void SyncPlan::retryAtNextInterval(const QString& reason, RunLog::Ending ending, const QString& troubleKey)
{
    const QString trouble = troubleKey.isEmpty() ? reason : troubleKey;
    setHint(waitingHint() + LineBreak + u"上次执行失败 "_s + now() + u": "_s + reason);
    // The same trouble run after run is told once; the user's own cancel is no trouble.
    if (ending == RunLog::Ending::Cancelled) {
        closeRun(ending, reason);
        m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
        waitAgain();
        return;
    }
    if (m_trouble != trouble) {
        if (ending == RunLog::Ending::GuardHeld)
            notify(u"同步计划: 上传已暂停"_s, reason + LineBreak + u"在手动上传之前,每次同步都会暂停上传."_s);
        else
            notify(u"同步计划执行失败"_s, reason + LineBreak + u"将在下次同步时间再试."_s);
    }
    m_trouble = trouble;
    closeRun(ending, reason);
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    waitAgain();
}

void SyncPlan::retryAfterBan(const QString& reason, const QDateTime& until)
{
    noteBan(until);
    const QString when = until.toString(u"yyyy/MM/dd HH:mm:ss"_s);
    setHint(waitingHint() + LineBreak + u"上次执行失败 "_s + now() + u": "_s + reason + LineBreak + u"下次执行不早于 "_s
            + when);
    // A ban no longer than the interval costs no run: only a longer one is worth a notice.
    const bool outlastsInterval = m_ctx.clock().now().secsTo(until) > qint64(m_ctx.app().SyncInterval) * 60;
    if (outlastsInterval) {
        if (m_trouble != reason)
            notify(u"同步计划执行失败"_s, reason + LineBreak + u"将在 "_s + when + u" 之后再试."_s);
        m_trouble = reason;
    }
    closeRun(RunLog::Ending::Banned, reason);
    m_ctx.coordinator().withdraw(WorkCoordinator::Origin::Plan);
    waitAgain();
}

bool SyncPlan::quietly(const std::function<void()>& step) const
{
    try {
        step();
        return true;
    } catch (const SqlUtil::SqlError& e) {
        m_ctx.debugLog().append(u"同步计划: 保存同步日志失败: "_s + e.message);
        return false;
    }
}

void SyncPlan::openRunEntry()
{
    m_lastRunId = 0;
    m_run = RunLog::Entry();
    m_run.byPlan = true;
    m_run.account = account();
    const TTBAPP& app = m_ctx.app();
    QStringList what;
    if (app.SyncDownload || !app.SyncUpload)
        what << u"下载源宝贝库存数据"_s;
    if (app.SyncUpload)
        what << u"上传最新库存到目标店铺"_s;
    m_run.what = u"同步计划: "_s + what.join(u" → "_s);
    m_run.startedAt = now();
    quietly([this] { m_run.id = RunLog(m_ctx.store().db()).begin(m_run); });
}

void SyncPlan::addCounts(const TopJob& job)
{
    RunRecorder::addCounts(m_run, job.runCounts());
}

void SyncPlan::closeRun(RunLog::Ending ending, const QString& reason)
{
    // A run that ends well after trouble: the seller hears that the plan recovered.
    const bool endsWell = ending == RunLog::Ending::Done || ending == RunLog::Ending::DoubtHeld;
    if (endsWell && !m_trouble.isEmpty()) {
        m_trouble.clear();
        notify(u"同步计划已恢复"_s, u"同步计划已恢复正常执行."_s);
    }
    m_run.ending = ending;
    m_run.reason = reason;
    m_run.endedAt = now();
    writeRunEntry();
    if (m_run.id != 0 && RunLog::isTrouble(ending))
        emit troubleLogged(m_run.id);
    m_lastRunId = m_run.id;
    m_run = RunLog::Entry();
    summariseDays();
}

void SyncPlan::summariseDays()
{
    const QDate today = m_ctx.clock().now().date();
    quietly([&] {
        const Params& params = m_ctx.store().params();
        if (params.GetParam(ParamNo::NoticeDailySummary).trimmed() != u"1"_s)
            return;
        const DailySummary::Due due = DailySummary::dueOn(params, today);
        if (!due.due)
            return;
        const QString dayStart = u" 00:00:00"_s;
        const QList<RunLog::Entry> entries = RunLog(m_ctx.store().db())
                                                 .between(due.firstDay.toString(u"yyyy/MM/dd"_s) + dayStart,
                                                          today.toString(u"yyyy/MM/dd"_s) + dayStart);
        DailySummary::madeUpTo(params, today);
        const QString title = DailySummary::title(due.firstDay, today.addDays(-1));
        const QString text = DailySummary::text(entries);
        emit notified(title, text, 0);
        deliver(title, text, 0);
    });
}

void SyncPlan::writeRunEntry()
{
    if (m_run.id == 0)
        return;
    quietly([this] { RunLog(m_ctx.store().db()).update(m_run); });
}

void SyncPlan::notify(const QString& title, const QString& text)
{
    // Sent to a receiver, the notice's line is what became of it; else it was the tray's balloon.
    const bool sent = m_noticeSender && m_noticeSender->isConfigured();
    if (!sent)
        m_run.notices << title;
    emit notified(title, text, m_run.id);
    if (sent)
        deliver(title, text, m_run.id);
}

void SyncPlan::deliver(const QString& title, const QString& text, qint64 runLogId)
{
    if (!m_noticeSender || !m_noticeSender->isConfigured())
        return;
    QPointer<SyncPlan> plan(this);
    m_noticeSender->send(title, text, [plan, title, runLogId](const NoticeSender::Outcome& outcome) {
        if (!plan || runLogId == 0)
            return;
        const QString line = title + (outcome.ok ? u": 已发送到通知地址"_s : u": "_s + outcome.reason);
        // The run may still be under way: its entry is written whole when it ends.
        if (plan->m_run.id == runLogId) {
            plan->m_run.notices << line;
            return;
        }
        plan->quietly([&] { RunLog(plan->m_ctx.store().db()).appendNotice(runLogId, line); });
    });
}

void SyncPlan::recordTold(Prompt::Icon icon, const QString& text)
{
    Q_UNUSED(icon);
    // A quiet start has no run yet: what keeps the plan from starting is its own entry.
    if (m_quietStart) {
        logSkipped(text);
        return;
    }
    // A job tells its end after the run has closed on it: the line belongs to the run just closed.
    if (m_run.id == 0 && m_lastRunId != 0) {
        quietly([&] { RunLog(m_ctx.store().db()).appendDetail(m_lastRunId, text); });
        return;
    }
    m_run.details << text;
}

void SyncPlan::logSkipped(const QString& reason, RunLog::Ending ending, const QString& title)
{
    m_run = RunLog::Entry();
    m_run.byPlan = true;
    m_run.account = account();
    m_run.what = u"同步计划: 程序启动后继续执行"_s;
    m_run.startedAt = now();
    quietly([this] { m_run.id = RunLog(m_ctx.store().db()).begin(m_run); });
    notify(title, reason);
    closeRun(ending, reason);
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
    if (m_run.id != 0)
        closeRun(RunLog::Ending::GaveUp, TopJob::networkErrorText());
    m_secondsWaited = 0;
    setState(State::Waiting);
    m_timer->start();
}

void SyncPlan::stopAnimation()
{
    setAnimating(false);
}
