#pragma once

#include "sync/NoticeSettings.h"
#include "sync/NoticeTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppContext;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Posts the sync plan's notices to the receiver of the settings (a group robot, or an address of the seller's
// own), one after another in the order they were given. Nothing waits for it and it never asks the user
// anything: each notice ends in done, ok or failed with the reason in the user's words. An attempt has
// AttemptLimitMs to be answered; a failed one - no connection, no answer in time, a status other than 2xx, a
// robot that refuses - is tried again after a pause that grows, Attempts times in all. The receiver's address
// and secret are read from where they are kept when a notice is sent, so a notice always goes where the last
// saved settings say.
//
// The debug log has a line for each failed attempt and each notice's end: its title, the receiver's scheme and
// host only (the rest of the address carries the robot's token), and the outcome; never the secret.
class NoticeSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int AttemptLimitMs = 10000;
    static constexpr int Attempts = 3;
    // The pause after the first failed attempt; each one after it is that much longer again.
    static constexpr int PauseStepMs = 2000;

    struct Outcome
    {
        bool ok = false;
        QString reason; // why it failed: "通知发送失败: ..."; empty when ok
        int attempts = 0; // requests sent
    };
    using Done = std::function<void(const Outcome&)>;

    explicit NoticeSender(AppContext& ctx, QObject* parent = nullptr);
    // Notices not sent yet are dropped, and their done is not called.
    ~NoticeSender() override;

    // The saved settings name a receiver (a kind other than none).
    bool isConfigured() const;
    // Queues a notice for the saved receiver. With no receiver saved it fails at once (no request is sent).
    void send(const QString& title, const QString& text, Done done = {});
    // The settings dialog's test: a notice to the receiver as typed (not saved yet), tried once, since the
    // user waits for its answer.
    void sendTest(const NoticeTarget& typed, Done done);
    // Nothing is queued or on its way.
    bool isIdle() const { return m_queue.isEmpty(); }

    static QString testTitle();
    static QString testText();
    static QString failedReason(const QString& why);
    static QString timeoutReason();
    static QString notConfiguredReason();

private:
    struct Notice
    {
        bool test = false;
        NoticeTarget target; // the typed receiver of a test; the saved one is read when it is sent
        QString title;
        QString text;
        Done done;
    };

    void startNext();
    void targetRead(const NoticeSettings::Read& read);
    void attempt();
    void answered(QNetworkReply* reply);
    QString replyProblem(QNetworkReply* reply) const;
    void attemptFailed(const QString& reason);
    void finish(bool ok, const QString& reason);
    void log(const QString& what) const;

    AppContext& m_ctx;
    QNetworkAccessManager* m_manager;
    QTimer* m_limit; // the attempt's time limit
    QTimer* m_pause; // the pause before the next attempt
    QList<Notice> m_queue; // the first one is on its way while m_sending
    bool m_sending = false;
    NoticeTarget m_target; // where the notice on its way goes
    QString m_title; // its title, for the debug log
    int m_attempts = 0;
    QPointer<QNetworkReply> m_reply;
    bool m_timedOut = false;
};
