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
    void announceStart(const QObject* job) { emit jobStarting(job); }

signals:
    void jobStarting(const QObject* job);
};
