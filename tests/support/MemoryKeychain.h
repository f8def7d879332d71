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

    // The entries as the keychain holds them now, by name: the token the program ends each entry's name with
    // ("#...") is left out, unless two entries share a name (one of them left over), which then show in full.
    QMap<QString, QString> entries() const;
    QMap<QString, QString> entriesInFull() const { return m_entries; }
    void setEntry(const QString& key, const QString& secret) { m_entries.insert(key, secret); }
    // Removes the entries of that name, whatever their tokens.
    void removeEntry(const QString& name);
    // Every operation asked for, in order: "probe", "read NAME", "write NAME", "remove NAME", the entries by
    // name as entries() gives them.
    QStringList log() const;
    void clearLog() { m_log.clear(); }
    // No answer is on its way.
    bool isIdle() const { return m_pending == 0; }
    // Answers wait until release(), as a keychain that waits for the user to unlock it (or, never released, a
    // keychain that never answers).
    void hold() { m_holding = true; }
    void release();
    bool isHolding() const { return m_holding; }
    // Every answer comes that many milliseconds (real time) late.
    void setAnswerDelay(int ms) { m_delayMs = ms; }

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
    int m_delayMs = 0;
    QList<std::function<void()>> m_held;
    int m_pending = 0;
};
