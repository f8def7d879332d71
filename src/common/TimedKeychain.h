#pragma once

#include "common/SecretStore.h"

#include <QObject>

class Timing;

// The system keychain as the program uses it: every answer comes within a time limit, and a keychain that has
// refused, failed or not answered once is not waited for again in this run.
//
// A keychain may answer slowly or never: an unlock prompt nobody answers, a desktop whose Secret Service
// starts but has no login keyring, a service that hangs. Nothing of the program may stand behind it: an
// operation that has not answered within the limit answers Failed, and its late answer is dropped. Once a
// probe, read or write has failed, isUsable() is false until the next start: writes are not sent any more
// (the caller keeps the secret in the store instead), reads and removes are still tried, since a secret
// that only the keychain holds has nowhere else to come from. A write that lands after its time limit is
// removed again: its caller has kept the secret elsewhere, and every write goes to an entry of its own.
class TimedKeychain : public QObject, public SecretStore
{
    Q_OBJECT

public:
    static constexpr int TimeLimitMs = 10000;

    TimedKeychain(SecretStore& keychain, const Timing& timing, QObject* parent = nullptr);

    // Whether secrets may be written to the keychain in this run: a probe said it answers, and nothing has
    // failed since.
    bool isUsable() const { return m_usable; }
    // Why it is not usable, in the user's words; empty while it is.
    QString failure() const { return m_failure; }

    void probe(QObject* context, Done done) override;
    void read(const QString& key, QObject* context, Done done) override;
    // Answers Unavailable at once, without asking the keychain, once it is not usable.
    void write(const QString& key, const QString& secret, QObject* context, Done done) override;
    void remove(const QString& key, QObject* context, Done done) override;

    static QString timeoutReason();
    static QString notAskedReason();

private:
    enum class Counts { Yes, No };
    // Runs one operation of the keychain under the time limit; a failure makes it unusable when it counts.
    // settled: told the result first, once, whether or not the caller is still there; late: told the
    // keychain's own answer when it comes after the time limit.
    void limited(QObject* context, Done done, Counts counts, const std::function<void(QObject*, Done)>& operation,
                 Done settled = {}, Done late = {});
    void failed(const SecretStore::Result& result);

    SecretStore& m_keychain;
    const Timing& m_timing;
    bool m_usable = false;
    QString m_failure;
};
