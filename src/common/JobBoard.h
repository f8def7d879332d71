#pragma once

#include <QObject>

// Which remote job is the running one. Starting a job supersedes every other: their pending retry
// countdowns stop and an answer still on its way to one of them is dropped.
class JobBoard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // job is the one running from now on.
    void announceStart(const QObject* job)
    {
        m_current = job;
        emit jobStarting(job);
    }
    bool isCurrent(const QObject* job) const { return m_current == job; }

signals:
    void jobStarting(const QObject* job);

private:
    const QObject* m_current = nullptr;
};
