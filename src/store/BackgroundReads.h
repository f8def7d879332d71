#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

// Store work that may run beside the GUI thread's reads: on a connection of its own, in a thread of its
// own (the store's WAL journal lets readers and one writer work at once). Each step's result comes back on
// the GUI thread. Starting again drops what an earlier run would still deliver; the destructor waits for a
// step that is running.
class BackgroundReads : public QObject
{
    Q_OBJECT

public:
    // One step: works on the given connection and returns its result; may throw a std::exception.
    using Step = std::function<QVariant(const QSqlDatabase& connection)>;

    // db: the connection whose file and options the background connection copies.
    BackgroundReads(const QSqlDatabase& db, QObject* parent = nullptr);
    ~BackgroundReads() override;

    // Runs the steps in order; a failing step ends the run.
    void run(QList<Step> steps);
    // Nothing of a run still going is delivered; its remaining steps are skipped.
    void drop();
    bool isRunning() const { return m_pending > 0; }

signals:
    void delivered(int step, const QVariant& value);
    void failed(int step, const QString& error);

private:
    QString m_file;
    QString m_options;
    QThreadPool* m_pool;
    std::shared_ptr<std::atomic<bool>> m_dropped;
    int m_pending = 0;
};
