#pragma once

#include "top/TopRequest.h"

#include <QObject>
#include <QStringList>

class AppContext;
class BusyPanel;
class QTimer;
class TopChannel;

// The shared pattern of every remote job: a work list sent one request at a time from a one-shot job
// timer, a busy panel with a progress caption and a cancel button, the shared completion step (debug
// view, error responses), and a retry policy for transport failures. A job class supplies its list,
// its captions, its request per entry and its answer processing.
class TopJob : public QObject
{
    Q_OBJECT

public:
    enum class RetryPolicy {
        Countdown, // ten visible seconds, then the head entry again; the sixth failure gives up
        Immediate, // the head entry again after the job timer; five attempts in all
        None, // a message, and the job stops
    };
    enum class Panel { First, Second };

    struct Settings
    {
        Panel panel = Panel::Second;
        int timerMs = 200;
        int timeoutMs = 10000; // 0: the HTTP client's own defaults
        RetryPolicy retry = RetryPolicy::Countdown;
        bool stopsTrayOnFailure = false; // the source and upload channels
        bool noRetryHidesBothPanels = true;
    };

    TopJob(AppContext& ctx, Settings settings, QObject* parent = nullptr);
    ~TopJob() override;

    // The command: refuses while a busy panel shows; returns whether the job started.
    bool start();

    TopChannel& channel() const { return *m_channel; }
    BusyPanel& panel() const;
    bool isWaitingForRetry() const { return m_countdown > 0; }

    // Called when the retry countdown runs out: the job timer sends the head entry again.
    void resumeAfterRetry();

    static QString networkErrorText();

signals:
    // The last answer was processed and the job's closing work done.
    void completed();
    // The job stopped early: an error response, a failed answer, or a transport give-up.
    void halted();

protected:
    AppContext& ctx() const { return m_ctx; }

    // The request arguments; empty when there is nothing to do (the job has told the user why).
    virtual QStringList buildJobList() = 0;
    // Deletes the job makes once it knows it will run.
    virtual void prepare() { }
    virtual QString progressCaption(int percent) const = 0;
    virtual TopCall callFor(const QString& entry) const = 0;
    // Stores the answer in ResponseText; false when it failed (the job has written why to the debug view)
    // and the busy panel stays for the user to cancel.
    virtual bool processAnswer() = 0;
    // After the last answer.
    virtual void finish() = 0;
    // The text before the line break of an error-response message.
    virtual QString errorPrefix(const QString& reason) const = 0;
    // Just before each request the job timer sends.
    virtual void beforeTimedSend() { }

    int percentDone() const;

private:
    void sendHead();
    void onJobTimer();
    void onAnswered(const QByteArray& body);
    void onFailed(const QString& error);
    void retryWithCountdown();
    void retryImmediately();
    void stopWithoutRetry();
    void onRetryTick();

    AppContext& m_ctx;
    Settings m_settings;
    TopChannel* m_channel;
    QTimer* m_jobTimer;
    QTimer* m_retryTimer;
    int m_countdown = 0;
};
