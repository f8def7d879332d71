#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "common/Prompt.h"
#include "store/RunLog.h"

#include <functional>

class AppContext;
class NoticeSender;
class QTimer;
class SourceDownloadJob;
class StockUploadJob;
class TopJob;

// The sync plan: every SyncInterval minutes the source download and then the stock upload, without the
// user. The plan never talks to the network itself: it starts the two jobs through their own commands and
// goes on when they hand their end over to it (TopJob::handedToSyncPlan, StockUploadJob::nothingToUpload).
// Its jobs ask the coordinator as the plan's: a step that cannot start now - a list being filled, the
// target list reload the download asked for, a job the user runs - waits for it and is never refused. The
// plan owns its steps: only the runs it gave (or joined: a run coming due while the user runs the same job
// takes that run as its step) advance, end or stall it; a job the user runs meanwhile tells the user.
// The plan keeps going unattended: a run that ends early - the network gives up, an error answer, an answer
// it cannot read or store, a job that does not start, the upload guard holding the upload - ends that run
// only; the plan tells why and tries again at its next interval (after a call limit, no earlier than the
// ban's end). The same trouble run after run is notified once, and its end ("已恢复") too. Only what the
// seller has to mend - no session, an expired one, an app key refused - holds the plan (Stalled): it says so
// in its hint ("同步计划已暂停", the time and the reason) and with a notice, and goes on by itself once a new
// login holds a session. While a job of the run counts down (a retry, a call limit), the hint shows the
// countdown.
//
// No run of the plan opens a box: what its jobs would have shown goes to the run's entry of the run log (同步
// 日志), with its counts, its ending and the notices sent. A plan that ran when the program ended (a crash, a
// reboot) starts again at the next start once the account is logged in (resumeAtStart()).
//
// The plan's picture in the notification area is the tray adapter's: it follows the hint, the animation and
// the shown state announced here. The main window answers the window and target-list requests.
class SyncPlan : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Inactive, // not started, or cancelled
        Waiting, // the plan timer counts towards the next run
        Downloading, // the run's source download
        Uploading, // the run's stock upload (or the target list load it waits for)
        Stalled, // held for the seller (a login, the app key): goes on by itself after a new login
    };
    Q_ENUM(State)

    // What the plan reads of the windows; an empty function falls back to the store and the API record.
    struct Seams
    {
        // The text of the account selector, which every hint names.
        std::function<QString()> accountText;
        // The upload button is enabled: a shop session is held.
        std::function<bool()> uploadEnabled;
        // A modal window of the program is open: a run does not start under it.
        std::function<bool()> modalWindowOpen;
    };

    SyncPlan(AppContext& ctx, Seams seams, QObject* parent = nullptr);

    // The jobs of a run. The target downloads only lend the plan their progress captions.
    void setJobs(SourceDownloadJob& download, StockUploadJob& upload, const QList<TopJob*>& targetDownloads);
    // Where the notices go besides the tray: the receiver of the settings (a group robot). What became of each
    // is written to its run's entry.
    void setNoticeSender(NoticeSender* sender) { m_noticeSender = sender; }

    // "执行同步计划(&G)": loads the settings, checks that a run can work, asks for the target list of the
    // rows that differ and waits; the first run comes one full interval later. Returns whether the plan
    // started (an active plan is not started again).
    bool start();
    // At the program's start: the plan ran when the program last ended. Starts it again - at once when a
    // session is held, else after the login it asks for (loginRequested) - and tells through the run log and
    // a notice what keeps it from starting. Returns whether the plan is active afterwards.
    bool resumeAtStart();
    // Whether the plan was running when the program last ended (the setting that resumeAtStart() reads).
    bool ranAtExit() const;
    // "立即同步一次": the next run now, without waiting for the interval; false (after telling why) when the
    // plan is not waiting.
    bool runNow();
    // The account logged in: a plan held for the seller goes on.
    void noteLogin();
    // "取消执行同步计划": the window comes back and the tray goes. A job that runs goes on to its end, but
    // the plan does not go on after it; a step of the plan that waits is dropped.
    void cancel();

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    // Plan ticks since the last run ended (or since the start).
    int secondsWaited() const { return m_secondsWaited; }
    QString hint() const { return m_hint; }
    bool isAnimating() const { return m_animating; }

    // The tray's hint before the plan sets one.
    static QString defaultHint();

signals:
    void stateChanged(SyncPlan::State state);
    // Every tick of the plan timer while the plan is active, with the seconds waited after it.
    void ticked(int secondsWaited);
    void hintChanged(const QString& hint);
    // Off: the idle picture (icon 0).
    void animationChanged(bool animating);
    void trayShownChanged(bool shown);
    // The main window goes out of sight while the plan runs, and comes back when it is cancelled.
    void windowMinimiseRequested();
    void windowRestoreRequested();
    // The target list is to show "仅显示有库存差异的宝贝", loaded with its keyword.
    void targetListRequested();
    // Something the user should hear of while nobody watches: a run failed or was held, the plan waits for
    // the seller, or it recovered. runLogId: the run's entry in the run log (0 for none).
    void notified(const QString& title, const QString& text, qint64 runLogId);
    // A run ended with an entry in the run log worth the seller's look (ending not Done).
    void troubleLogged(qint64 runLogId);
    // The plan needs a session: the account's login, which the program may be able to do by itself.
    void loginRequested();

private:
    QString account() const;
    QString waitingHint() const;
    QString downloadedLine() const;
    QString uploadedLine(const QString& when) const;
    // The checks before a start; a resume at the program's start checks all but the session it logs in for.
    bool readyToRun(bool needSession = true);
    // A store step of the plan's own (its log, its settings): a failure goes to the debug log, never to a box
    // that would wait all night.
    bool quietly(const std::function<void()>& step) const;
    // A shop session is held (the upload button is enabled).
    bool sessionHeld() const;

    void setState(State state);
    void setHint(const QString& hint);
    void setAnimating(bool animating);

    void activate();
    // The setting resumeAtStart() reads.
    void storeRunning(bool running);
    void TimerSyncTimer();
    void beginRun();
    // A run's start: its entry and hint; then its steps.
    void openRun();
    void startSteps();
    // The run log: the entry of the run that runs now.
    void openRunEntry();
    void addCounts(const TopJob& job);
    // Writes the run's entry with its end; notifies trouble once, and its end.
    void closeRun(RunLog::Ending ending, const QString& reason);
    void writeRunEntry();
    // The day's summary, when the seller asked for one and a new day has begun.
    void summariseDays();
    void notify(const QString& title, const QString& text);
    // Sends a notice to the receiver of the settings, if there is one.
    void deliver(const QString& title, const QString& text, qint64 runLogId);
    void recordTold(Prompt::Icon icon, const QString& text);
    // Skipped at the start: the run log and a notice say why the plan could not start or resume.
    void logSkipped(const QString& reason, RunLog::Ending ending = RunLog::Ending::Skipped,
                    const QString& title = QStringLiteral("同步计划未能继续"));
    void resumeFromHold();
    bool canResume() const;
    void startDownload();
    void startUpload();
    // A job of the run did not start, or stopped before its end.
    void stall();
    // Back to counting towards the next run.
    void waitAgain();

    void downloadFinished();
    void uploadFinished();
    void nothingUploaded();
    // A job of the run stopped early or did not start.
    void jobStopped(State runState, const TopJob& job);
    void jobNotStarted(State runState, const TopJob& job);
    void stallWith(const QString& reason, RunLog::Ending ending = RunLog::Ending::NeedsLogin);
    // troubleKey: what makes two troubles the same (the reason unless given).
    void retryAtNextInterval(const QString& reason, RunLog::Ending ending, const QString& troubleKey = QString());
    // A job banned the calls until a time: the run ends, and the next one waits for the ban's end too.
    void retryAfterBan(const QString& reason, const QDateTime& until);
    void noteBan(const QDateTime& until);
    // Whether a ban still keeps the next run back, by the clock or by the plan ticks counted towards it.
    bool banHolds() const;
    void showCountdown(const TopJob& job, const QString& text);
    QString now() const;
    void showProgress(const TopJob& job, const QString& status, const QString& caption);
    void restartWait();
    void stopAnimation();

    AppContext& m_ctx;
    Seams m_seams;
    QTimer* m_timer;
    SourceDownloadJob* m_download = nullptr;
    StockUploadJob* m_upload = nullptr;
    State m_state = State::Inactive;
    int m_secondsWaited = 0;
    QString m_hint;
    bool m_animating = false;
    QDateTime m_banEnd; // the next run comes no earlier: a job was banned from calling until then
    qint64 m_banTicks = 0; // the ban's seconds as plan ticks of the wait, for a clock that was set back
    QString m_hintBeforeCountdown; // while a job of the run counts down
    bool m_countingDown = false;
    RunLog::Entry m_run; // the run log's entry of the run under way (id 0 between runs)
    qint64 m_lastRunId = 0; // the entry of the run that ended last
    NoticeSender* m_noticeSender = nullptr;
    QString m_trouble; // the trouble last notified; empty while runs end well
    QString m_sessionAtHold; // the session the plan was held with: a new one lets it go on
    bool m_loggedInSinceHold = false; // so does a login, also one that gave the same session again
    bool m_quietStart = false; // a start at the program's start: what keeps it from starting goes to the log
};
