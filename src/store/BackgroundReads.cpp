/*
 * Runs lists of read steps on one worker thread, using its own SQLite connection to the same file
 * and options as the given database. It reports each step's value, or the first error, back on the
 * object's thread through queued calls. A shared flag marks a run as dropped: the worker stops
 * between steps and queued reports check the flag. A new run or destruction therefore silences
 * everything an earlier run still sends. m_pending counts the steps not yet reported.
 */
#include "store/BackgroundReads.h"

#include "store/SqlUtil.h"

#include <QPointer>
#include <QSqlError>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {
// Connections are registered by name, so each run needs its own name; the atomic counter keeps
// names unique across threads.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"vornik-background-"_s + QString::number(++counter);
}
} // namespace

BackgroundReads::BackgroundReads(const QSqlDatabase& db, QObject* parent)
    : QObject(parent)
    , m_file(db.databaseName())
    , m_options(db.connectOptions())
    , m_pool(new QThreadPool(this))
    , m_dropped(std::make_shared<std::atomic<bool>>(false))
{
    // A single thread, so runs execute one after another, never at once.
    m_pool->setMaxThreadCount(1);
}

BackgroundReads::~BackgroundReads()
{
    // Silences queued reports and waits for the worker, so no step outlives the object.
    m_dropped->store(true);
    m_pool->waitForDone();
}

void BackgroundReads::drop()
{
    m_dropped->store(true);
    // Old runs keep the old, now set flag, while the next run gets a fresh false one.
    m_dropped = std::make_shared<std::atomic<bool>>(false);
    m_pending = 0;
}

void BackgroundReads::run(QList<Step> steps)
{
    // What an earlier run still delivers is for nobody.
    drop();
    if (steps.isEmpty())
        return;
    m_pending = static_cast<int>(steps.size());
    QPointer<BackgroundReads> self(this);
    const auto dropped = m_dropped;
    // Every report is queued to the object's thread and dropped if the object is gone or its run
    // was dropped.
    const auto deliver = [self, dropped](std::function<void(BackgroundReads&)> report) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, dropped, report = std::move(report)] {
                if (self && !dropped->load())
                    report(*self);
            },
            Qt::QueuedConnection);
    };
    m_pool->start([file = m_file, options = m_options, steps = std::move(steps), dropped, deliver] {
        const QString name = nextConnectionName();
        {
            // The connection is created and used in the worker thread, because a Qt SQL connection
            // may be used only in the thread that created it.
            QSqlDatabase connection = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            connection.setDatabaseName(file);
            connection.setConnectOptions(options);
            if (!connection.open()) {
                const QString error = connection.lastError().text();
                deliver([error](BackgroundReads& reads) {
                    reads.m_pending = 0;
                    emit reads.failed(0, error);
                });
            } else {
                // The dropped flag is checked before each step, so a dropped run stops after its
                // current step.
                for (int i = 0; i < steps.size() && !dropped->load(); ++i) {
                    try {
                        const QVariant value = steps.at(i)(connection);
                        deliver([i, value](BackgroundReads& reads) {
                            --reads.m_pending;
                            emit reads.delivered(i, value);
                        });
                    } catch (const std::exception& e) {
                        const QString error = QString::fromUtf8(e.what());
                        deliver([i, error](BackgroundReads& reads) {
                            reads.m_pending = 0;
                            emit reads.failed(i, error);
                        });
                        break;
                    }
                }
            }
            connection.close();
        }
        // The connection is closed and its handle destroyed by the end of the inner scope, before
        // removeDatabase, which expects no handle to remain.
        QSqlDatabase::removeDatabase(name);
    });
}
