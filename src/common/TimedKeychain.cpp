#include "common/TimedKeychain.h"

#include "common/Timing.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

TimedKeychain::TimedKeychain(SecretStore& keychain, const Timing& timing, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_timing(timing)
    , m_failure(notAskedReason())
{
}

QString TimedKeychain::timeoutReason()
{
    return u"系统钥匙串在10秒内没有回答"_s;
}

QString TimedKeychain::notAskedReason()
{
    return u"系统钥匙串尚未准备好"_s;
}

void TimedKeychain::failed(const SecretStore::Result& result)
{
    m_usable = false;
    m_failure = result.reason.isEmpty() ? timeoutReason() : result.reason;
}

void TimedKeychain::limited(QObject* context, Done done, Counts counts,
                            const std::function<void(QObject*, Done)>& operation, Done settled, Done late)
{
    struct Pending
    {
        bool answered = false;
        bool timedOut = false;
        QPointer<QObject> context;
        Done done;
        QPointer<QTimer> timer;
    };
    const auto pending = std::make_shared<Pending>(Pending{false, false, context, std::move(done), nullptr});
    // The keychain answers to this object, which lives as long as the program's context: an answer whose
    // caller has gone still settles the operation (and may still tell that the keychain failed).
    const auto finish = [this, pending, counts, settled = std::move(settled),
                         late = std::move(late)](const Result& result, bool timedOut) {
        if (pending->answered) {
            if (pending->timedOut && !timedOut && late)
                late(result);
            return;
        }
        pending->answered = true;
        pending->timedOut = timedOut;
        if (pending->timer)
            pending->timer->deleteLater();
        const bool failure = result.status == Status::Failed || result.status == Status::Unavailable;
        // A keychain that hangs hangs for every operation: a time-out always counts.
        if (failure && (counts == Counts::Yes || timedOut))
            failed(result);
        if (settled)
            settled(result);
        if (pending->context)
            pending->done(result);
    };
    pending->timer = m_timing.makeTimer(this, TimeLimitMs, true);
    connect(pending->timer, &QTimer::timeout, this, [finish] {
        finish({Status::Failed, timeoutReason(), QString()}, true);
    });
    pending->timer->start();
    operation(this, [finish](const Result& result) { finish(result, false); });
}

void TimedKeychain::probe(QObject* context, Done done)
{
    limited(
        context, std::move(done), Counts::Yes,
        [this](QObject* self, Done answered) { m_keychain.probe(self, std::move(answered)); },
        [this](const Result& result) {
            if (result.ok()) {
                m_usable = true;
                m_failure.clear();
            }
        });
}

void TimedKeychain::read(const QString& key, QObject* context, Done done)
{
    limited(context, std::move(done), Counts::Yes,
            [this, key](QObject* self, Done answered) { m_keychain.read(key, self, std::move(answered)); });
}

void TimedKeychain::write(const QString& key, const QString& secret, QObject* context, Done done)
{
    if (!m_usable) {
        const QPointer<QObject> guard(context);
        const Result result{Status::Unavailable, m_failure, QString()};
        // Answered later, as every keychain answer is.
        QMetaObject::invokeMethod(
            this,
            [guard, done = std::move(done), result] {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
        return;
    }
    // A write that lands after its caller was told it failed holds a secret the store keeps now: it goes.
    limited(
        context, std::move(done), Counts::Yes,
        [this, key, secret](QObject* self, Done answered) { m_keychain.write(key, secret, self, std::move(answered)); },
        {},
        [this, key](const Result& result) {
            if (result.ok())
                m_keychain.remove(key, this, [](const Result&) {});
        });
}

void TimedKeychain::remove(const QString& key, QObject* context, Done done)
{
    limited(context, std::move(done), Counts::No,
            [this, key](QObject* self, Done answered) { m_keychain.remove(key, self, std::move(answered)); });
}
