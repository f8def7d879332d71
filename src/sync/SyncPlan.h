#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class AppContext;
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
// A network that gives up (a night without a connection, say) ends the run only: the plan tells why and
// tries again at its next interval. So does a call limit longer than a job may wait, and the next run then
// comes no earlier than the ban's end. While a job of the run counts down (a retry, a call limit), the hint
// shows the countdown. Anything that needs the user - an error response (an expired session,
// no permission), an answer it cannot store, a cancel, a job that does not start - leaves the plan Stalled
// until the user cancels it; it says so in its hint ("同步计划已停止", the time and the reason) and with a
// notice, which the tray shows as a balloon.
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
        Stalled, // a job of the run stopped early or refused to start: only a cancel ends it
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

    // "执行同步计划(&G)": loads the settings, checks that a run can work, asks for the target list of the
    // rows that differ and waits; the first run comes one full interval later. Returns whether the plan
    // started (an active plan is not started again).
    bool start();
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
    // Something the user should hear of while nobody watches: a run stopped or failed.
    void notified(const QString& title, const QString& text);

private:
    QString account() const;
    QString waitingHint() const;
    QString downloadedLine() const;
    QString uploadedLine(const QString& when) const;
    bool readyToRun();
    // A shop session is held (the upload button is enabled).
    bool sessionHeld() const;

    void setState(State state);
    void setHint(const QString& hint);
    void setAnimating(bool animating);

    void TimerSyncTimer();
    void beginRun();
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
    void stallWith(const QString& reason);
    void retryAtNextInterval(const QString& reason);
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
};
