#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Where secrets are kept apart from the store: the system's keychain, or a stand-in. The keychain's
// services answer asynchronously (an unlock prompt may even wait for the user), so every operation answers
// later, from the event loop, never within the call; an answer whose context object is gone is dropped.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound, // nothing is kept under the key
        Unavailable, // no keychain service on this system
        Failed, // the service refused or failed; the reason says why
    };

    struct Result
    {
        Status status = Status::Ok;
        QString reason; // the service's words, for messages; never holds a secret
        QString secret; // what a read found

        bool ok() const { return status == Status::Ok; }
    };
    using Done = std::function<void(const Result&)>;

    virtual ~SecretStore() = default;

    // Whether a keychain service answers at all: Ok, or Unavailable with the reason.
    virtual void probe(QObject* context, Done done) = 0;
    virtual void read(const QString& key, QObject* context, Done done) = 0;
    virtual void write(const QString& key, const QString& secret, QObject* context, Done done) = 0;
    // Removing a key that holds nothing is no failure: Ok or NotFound.
    virtual void remove(const QString& key, QObject* context, Done done) = 0;
};
