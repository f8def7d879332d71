#pragma once

#include <QObject>

class QSocketNotifier;

namespace fakemarket {

// Turns SIGTERM and SIGINT into a Qt signal delivered on the event loop, so the simulator shuts down
// through the normal path when a script stops it. Where POSIX signals do not exist it does nothing and the
// platform's default ending applies.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace fakemarket
