#pragma once

#include "common/SecretStore.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// A keychain for tests: keeps its entries in memory and answers from the event loop, as the system's does.
// It can be told that no keychain service is there, and to fail the operations on chosen keys.
class MemoryKeychain : public SecretStore
{
public:
    void probe(QObject* context, Done done) override;
    void read(const QString& key, QObject* context, Done done) override;
    void write(const QString& key, const QString& secret, QObject* context, Done done) override;
    void remove(const QString& key, QObject* context, Done done) override;

    // Unavailable: every operation answers that no keychain service is there.
    void setAvailable(bool available) { m_available = available; }
    // Writes (reads, removes) of a key that contains the text fail; an empty text ends the failures.
    void failWrites(const QString& keyPart) { m_failingWrites = keyPart; }
    void failReads(const QString& keyPart) { m_failingReads = keyPart; }
    void failRemoves(const QString& keyPart) { m_failingRemoves = keyPart; }
    static QString failureReason() { return QStringLiteral("拒绝访问"); }

    // The entries as the keychain holds them now.
    QMap<QString, QString> entries() const { return m_entries; }
    void setEntry(const QString& key, const QString& secret) { m_entries.insert(key, secret); }
    void removeEntry(const QString& key) { m_entries.remove(key); }
    // Every operation asked for, in order: "probe", "read KEY", "write KEY", "remove KEY".
    QStringList log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // No answer is on its way.
    bool isIdle() const { return m_pending == 0; }
    // Answers wait until release(), as a keychain that waits for the user to unlock it.
    void hold() { m_holding = true; }
    void release();

private:
    void answer(QObject* context, Done done, std::function<Result()> work);
    bool fails(const QString& keyPart, const QString& key) const;

    QObject m_answerer;
    QMap<QString, QString> m_entries;
    QStringList m_log;
    QString m_failingWrites;
    QString m_failingReads;
    QString m_failingRemoves;
    bool m_available = true;
    bool m_holding = false;
    QList<std::function<void()>> m_held;
    int m_pending = 0;
};
