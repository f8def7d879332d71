#pragma once

#include "common/StoreWrites.h"

#include "common/WorkCoordinator.h"
#include "top/TopChannel.h"
#include "top/TopRequest.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class AppContext;
class BusyPanel;
class ErrorAnswer;
class Prompt;
class QTimer;

// The runner every remote job is built on: a work list sent one request at a time from a one-shot job
// timer, a busy panel with a progress caption, the job's own cancel, the shared completion step (debug
// view, error responses, unreadable answers), a retry policy for transport failures, and the hand-over
// to a running sync plan. A job class (usually through TypedJob) supplies its work list, its captions,
// its request per entry and its answer processing.
//
// Error answers are taken for what they mean (ErrorAnswer): a call limit is waited out with a visible
// countdown, or ends the run when the ban outlasts what a waiting job may hold the network for; a refusal
// stops the job or is recorded. A job that changes the shop (Resend::Never) takes an answer that may follow
// a change - a failure on the platform's side, or an answer it cannot read - as it takes a request whose
// answer never came: nothing is settled, and its retry policy decides what comes next.
//
// A job owns its state: its work list, JobDone, JobStamp, CancelFlag and RetryCount. Its cancel is its
// own and only its own next start clears it. Its commands go through the coordinator, which lets one job
// run at a time and never stops one for another: a job ends by its own end, its own cancel, an error or a
// give-up. An answer on its way is always processed, also after a cancel; only an answer to a request the
// job no longer waits for (one the HTTP client gave up on and that was sent again) is dropped, and written
// to the debug view.
class TopJob : public QObject
{
    Q_OBJECT

public:
    enum class RetryPolicy {
        Countdown, // ten visible seconds, then the head entry again; the sixth failure gives up
        Immediate, // the head entry again after the job timer; five attempts in all
        MessageOnly, // "网络通讯错误,请稍候重试." and the job stops
        None, // no handling: transportFailed() is the job's (the panel stays until it acts or is cancelled)
    };
    enum class ErrorResponse {
        Stops, // the message of the job, and the job stops with its work list kept
        IsRecorded, // errorResponseRecorded() is told and the job goes on with the next entry
    };

    using Origin = WorkCoordinator::Origin;

    // Why the last run stopped early (see halted()).
    struct StopReason
    {
        enum class Kind {
            None, // the run has not stopped early
            Cancelled, // "取消"
            ErrorResponse, // the gateway answered an error: something the user has to look at
            NetworkGiveUp, // the network failed and the retries gave up: it may work again later
            Failure, // an unreadable answer, a store failure, an answer that must not be stored
            CallLimit, // the gateway bans calls for longer than the job may wait: until `until`
        };
        Kind kind = Kind::None;
        QString message; // what the user was told
        QDateTime until; // CallLimit: when the ban ends
        // ErrorResponse: only the seller can mend it (a new login, the app key): see ErrorAnswer::needsSeller()
        bool needsSeller = false;
    };

    // What the last run did, for the run log; a job counts what it deals in.
    struct RunCounts
    {
        int items = 0; // items downloaded
        int skus = 0; // SKUs downloaded
        int sent = 0; // SKUs sent to the shop
        int applied = 0;
        int refused = 0;
        int held = 0; // held back: by a doubt, listed twice, by the upload guard
        int banned = 0; // still to send when a call limit ended the run
    };

    // The longest call limit a job waits out; a longer one, or one longer than a running sync plan's
    // interval, ends the run.
    static constexpr int LongestCallLimitWaitSeconds = 600;

    struct Settings
    {
        BusyPanel* panel = nullptr;
        // The command's caption, which the user is told when another command has to wait for the job.
        QString name;
        // The list the job works on: loads of it wait for the job, edits of it are refused meanwhile.
        WorkCoordinator::Lane lane = WorkCoordinator::Lane::Target;
        int timerMs = 200;
        int timeoutMs = 10000; // 0: the HTTP client's own defaults
        RetryPolicy retry = RetryPolicy::Countdown;
        ErrorResponse errorResponse = ErrorResponse::Stops;
        TopChannel::Resend resend = TopChannel::Resend::ByClient; // Never for requests that change the shop
        bool failureStopsTrayAnimation = false; // the source and stock upload channels
        bool showsCancel = false; // shows the panel's "取消" when the job starts
        // While a sync plan runs: no completion message (the plan is told instead) and no warning that
        // nothing is checked.
        bool quietWhilePlanRuns = true;
    };

    TopJob(AppContext& ctx, Settings settings, QObject* parent = nullptr);
    ~TopJob() override;

    // The command, through the coordinator: the job starts now, waits for what blocks it (a list load, a
    // cancelled job's last answer; for the sync plan, any job), or is refused with the reason shown.
    // Returns whether the job started or waits to start.
    bool start(Origin origin = Origin::User);
    // The busy panel's "取消": the panel is hidden and no longer the job's, a pending retry countdown
    // ends, and the job sends nothing more. An answer already on its way is still processed, and when it
    // was the last one the job ends as if not cancelled. Does nothing when the job is not running.
    void cancel();
    // The job as the coordinator knows it.
    WorkCoordinator::Work work() const;
    const StopReason& stopReason() const { return m_stopReason; }
    virtual RunCounts runCounts() const { return {}; }

    // From start() until the job completes or stops.
    bool isRunning() const { return m_running; }
    // The run reports its end to the sync plan: the plan gave its command, or joined it while it ran.
    bool reportsToPlan() const { return m_origin == Origin::Plan || m_planJoined; }
    // A plan run that came due while the user's run of this job runs takes that run as its own step instead
    // of queueing a second one: its end is handed to the plan too.
    void joinPlan() { m_planJoined = m_running; }
    bool isWaitingForRetry() const { return m_countdown > 0; }
    BusyPanel& panel() const { return *m_settings.panel; }

    // Requests completed in this run.
    int JobDone = 0;
    // When this run started, "yyyy/MM/dd HH:mm:ss".
    QString JobStamp;
    bool CancelFlag = false;
    // Retries used by this run.
    int RetryCount = 0;

    static QString networkErrorText();
    // The root element of a method's answer: "taobao.items.list.get" answers "items_list_get_response".
    static QString answerRoot(const QString& method);

signals:
    // The job's panel shows and its first request is on its way (the target list empties, say).
    void started();
    // The last answer was processed, the job's closing work done and its panel hidden: lists refill now.
    void completed();
    // After completed(), for a run the sync plan gave or joined while the plan runs: the plan goes on (a run
    // of its own without a completion message).
    void handedToSyncPlan();
    // The job stopped early: an error response, an unreadable answer, a store failure, a transport
    // give-up or a cancel.
    void halted();
    // A start that did not come about: nothing to do, a question answered No, or a failed preparation
    // (the user has been told why, unless a sync plan keeps the job quiet).
    void notStarted();
    // The job timer's progress caption, as it is shown (a running sync plan repeats it in its hint).
    void progressShown(const QString& caption);
    // Every second of a wait - a retry countdown or a call limit - the line that says how long it still
    // takes ("接口调用超限,58 秒后继续"), for where the user looks besides the busy panel (the main
    // window's status bar, a running sync plan's hint); empty when the wait is over.
    void countdownChanged(const QString& text);

protected:
    AppContext& ctx() const { return m_ctx; }
    // A sync plan runs and keeps this job from showing warnings and its completion message.
    bool isQuiet() const;
    // Where the run's messages go: the user's prompt, or for a run of the plan's (while the plan runs) the
    // plan's run report - never a box nobody may be there to close.
    Prompt& prompt() const;
    // The sync plan gave the command of this run.
    bool givenByPlan() const { return m_origin == Origin::Plan; }

    // Runs a command of the job - its checks and questions, then launch() - through the coordinator.
    // Returns whether the job started or the command waits.
    bool command(Origin origin, std::function<bool()> body);
    // Starts a run: from inside a command only. Returns whether it started.
    bool launch();

    // Reads the work list; false when there is nothing to do (the job has told the user why).
    virtual bool loadJobList() = 0;
    virtual void clearJobList() = 0;
    virtual int remaining() const = 0;
    // The call for the head entry, as it is about to leave. May read the store (a store step).
    virtual TopCall headCall() = 0;
    virtual void dropHead() = 0;

    // Store work the job does once it knows it will run; false stops the start (the job has told the
    // user why).
    virtual bool prepare() { return true; }
    virtual QString progressCaption(int percent) const = 0;
    // The caption the panel opens with; the 0% progress caption unless the job says otherwise.
    virtual QString startCaption() const;
    // Stores one answer. Throws FlattenXml::XmlError for an answer it cannot read, SqlUtil::SqlError for a
    // failed store step and JobRefusal for an answer it must not store: the job then stops with a message
    // and discard().
    virtual void processAnswer(const QString& answer) = 0;
    // After the last answer; may throw as processAnswer() does.
    virtual void finish() = 0;
    // The rows the job's store steps change, for the list fills to know whether they read again: while it
    // runs (answers, journal, the discard of a stop), and at finish().
    virtual StoreWrites::Tables writesWhileRunning() const { return StoreWrites::everything(); }
    virtual StoreWrites::Tables writesAtFinish() const { return writesWhileRunning(); }
    // Shown after completed() when no sync plan runs; empty for none.
    virtual QString completionMessage() const { return QString(); }
    // The text before the line break of an error-response message.
    virtual QString errorPrefix(const QString& reason) const = 0;
    // ErrorResponse::IsRecorded: an error response for the head entry.
    virtual void errorResponseRecorded(const QString& reason) { Q_UNUSED(reason); }
    // Every error response for the head entry, before the job stops, goes on or waits for a call limit: the
    // shop changed nothing for it. Not for an answer that may follow a change to the shop (ErrorAnswer) in a
    // job that changes it: that one is handled as a transport failure. A store step, like processAnswer().
    virtual void refusedByShop(const QString& reason) { Q_UNUSED(reason); }
    // While refusedByShop() runs: the refusal is a call limit, which the job waits out; its sub code.
    bool refusalIsCallLimit() const { return m_refusalIsCallLimit; }
    QString refusalSubCode() const { return m_refusalSubCode; }
    // Every request just before it leaves, the first included (request bodies for the debug view, the send
    // journal). A store step, like processAnswer(): a failure ends the job and nothing is sent.
    virtual void requestLeaving(const TopRequest& request) { Q_UNUSED(request); }
    // Just before each request the job timer sends.
    virtual void beforeTimedSend() { }
    // How long (program milliseconds) the head entry has to wait before it may leave; 0: it goes now.
    virtual int sendDelayMs() const { return 0; }
    // Just before the job timer sends the head entry: true when it is settled without a request (an item
    // already sent for another of its rows); the run then goes on as after its answer. A store step, like
    // processAnswer().
    virtual bool settledWithoutRequest() { return false; }
    // After a retry countdown, before the head entry is sent again.
    virtual void beforeRetry() { }
    // RetryPolicy::None: a transport failure of the head entry (for a job that changes the shop, also an
    // answer that may follow a change; error is then its reason).
    virtual void transportFailed(const QString& error) { Q_UNUSED(error); }
    // The run ended without completing: drop what it prepared (staged rows).
    virtual void discard() { }

    virtual int percentDone() const;
    // From processAnswer(): the head entry is not done yet, and the job timer sends its call again.
    void keepHead() { m_keepHead = true; }
    // From refusedByShop(): the refusal does not stop the job. The head entry goes again (its call may have
    // changed meanwhile), or with sameHead false the run goes on with the next entry.
    void goOnAfterRefusal(bool sameHead)
    {
        m_goOn = true;
        m_keepHead = sameHead;
    }
    // Ends the run early: discard(), halted(). The panel is left as it is.
    void stop();
    // Captions of the closing work; a cancelled job leaves the panel, which is no longer its own, alone.
    void showCaption(const QString& caption);
    void showProgressCaption(const QString& caption);

private:
    void sendHead();
    void onJobTimer();
    void onAnswered(quint64 ticket, const QByteArray& body, const QString& contentType);
    void onFailed(quint64 ticket, const QString& error);
    // Whether a result is the one this run waits for.
    bool accepts(quint64 ticket);
    void dropped(const QString& what);
    // Requests that change the shop: an answer that may follow a change is not a refusal.
    bool changesShop() const { return m_settings.resend == TopChannel::Resend::Never; }
    void handleAnswer(const QString& text);
    void handleErrorAnswer(const ErrorAnswer& error);
    // An answer the job cannot read: it stops with the reason; a job that changes the shop takes it as a
    // transport failure instead.
    void unreadable(const QString& reason, const QString& debugDetail);
    // The request's outcome is unknown (it failed on its way, or its answer may follow a change): the retry
    // policy decides; message is what the user is told if the job stops for it.
    void failedAfterSending(const QString& error, const QString& message);
    QString errorMessage(const QString& reason) const;
    // After the head entry is done: the next one, or the end of the run.
    void advance();
    void hidePanel();
    void stopWithError(const QString& message, StopReason::Kind kind);
    void failWith(const QString& reason, const QString& debugDetail);
    // Runs a step that writes the store (answer processing, closing work); an unreadable answer or a
    // failed store step ends the job with its message, and false is returned.
    bool storeStep(const std::function<void()>& step, StoreWrites::Tables tables);
    bool storeStep(const std::function<void()>& step) { return storeStep(step, writesWhileRunning()); }
    void complete();
    void retryWithCountdown();
    // An error response that bans the app for seconds: a visible countdown, then the head entry again; a
    // ban longer than the job may wait ends the run.
    void waitForCallLimit(const QString& reason, int seconds);
    int longestCallLimitWait() const;
    void stopForCallLimit(const QString& reason, int seconds);
    enum class Countdown { Retry, CallLimit };
    void startCountdown(Countdown kind, int seconds);
    QString countdownText() const;
    void showCountdown();
    void retryImmediately();
    void stopWithMessage();
    void onRetryTick();
    void stopCountdown();

    AppContext& m_ctx;
    Settings m_settings;
    TopChannel* m_channel;
    QTimer* m_jobTimer;
    QTimer* m_retryTimer;
    StopReason m_stopReason;
    Origin m_origin = Origin::User; // who gave the command of the run
    bool m_planJoined = false; // a run of the user's that a plan run took as its step
    int m_countdown = 0;
    Countdown m_countdownKind = Countdown::Retry;
    bool m_running = false;
    bool m_keepHead = false;
    bool m_goOn = false;
    bool m_refusalIsCallLimit = false;
    QString m_refusalSubCode;
    bool m_refusalNeedsSeller = false;
    quint64 m_inFlight = 0; // ticket of this run's request on its way, 0 when none
    QString m_inFlightMethod;
    QString m_failureMessage; // what the user is told when the retries for the last failure give up
};

// A job whose work list holds entries of type Entry (an id batch, an upload row, a page number...).
template<typename Entry>
class TypedJob : public TopJob
{
public:
    using TopJob::TopJob;

    // The entries still to send; the head is in flight or next.
    QList<Entry> JobList;

protected:
    // The work list of a new run; empty when there is nothing to do (the job has told the user why).
    virtual QList<Entry> buildJobList() = 0;
    virtual TopCall callFor(const Entry& entry) const = 0;

    bool loadJobList() override
    {
        JobList = buildJobList();
        return !JobList.isEmpty();
    }
    void clearJobList() override { JobList.clear(); }
    int remaining() const override { return static_cast<int>(JobList.size()); }
    TopCall headCall() override { return callFor(JobList.first()); }
    void dropHead() override { JobList.removeFirst(); }
};
