#pragma once

#include <QObject>

// What the jobs need to know of the sync plan and tell it: whether it runs, and the requests to show
// the idle tray icon or to count its interval again from zero.
class SyncPlanState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    void stopTrayAnimation() { emit trayAnimationStopped(); }
    void restartInterval() { emit intervalRestarted(); }

signals:
    void trayAnimationStopped();
    void intervalRestarted();

private:
    bool m_running = false;
};
