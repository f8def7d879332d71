#pragma once

#include <QString>
#include <QStringList>

class TopJob;

// The state of the running job. One set serves every job: only one runs at a time.
struct JobState
{
    QStringList JobList; // arguments of the requests still to send; the head is in flight or next
    int JobDone = 0; // requests completed in this job
    QString JobStamp; // when the job started, "yyyy/MM/dd HH:mm:ss"
    bool CancelFlag = false;
    int RetryCount = 0; // retries used by this job
    TopJob* RetryTarget = nullptr; // the job the retry countdown restarts
};
