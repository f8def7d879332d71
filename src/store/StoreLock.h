#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One copy of the program per data folder: two copies each running a sync plan would each upload on their
// own schedule, in incremental mode every increment twice. The first copy holds a lock file beside the
// store for as long as it runs; the lock of a copy that died is taken over. A later copy finds the lock
// held, asks the first one to show its window and ends. On a data folder shared over the network the lock
// may be held by a copy on another computer: whether that copy still runs cannot be told from here, so the
// user is asked before its lock is taken over.
class StoreLock : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        Acquired, // this copy runs
        HeldByAnother, // another copy runs on this data folder
        HeldByAnotherComputer, // a copy on another computer holds the lock: holder() tells which and since when
        NotPossible, // no lock file can be written here (the store's own check then tells why)
    };

    explicit StoreLock(const QString& storeFile, QObject* parent = nullptr);
    ~StoreLock() override;

    Result acquire();
    // Who holds the lock that acquire() found held.
    struct Holder
    {
        QString computer;
        QDateTime since;
    };
    Holder holder() const;
    // For a lock held by another computer, once the user said its copy no longer runs: removes that lock and
    // takes it.
    Result takeOver();
    // The question asked before takeOver().
    static QString takeOverQuestion(const Holder& holder);
    // For a copy that found the lock held: asks the running copy to bring its window to the front.
    void askRunningCopyToShow() const;

    static QString alreadyRunningMessage();

signals:
    // Another copy was started on this data folder (and ended).
    void showRequested();

private:
    void listen();

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
