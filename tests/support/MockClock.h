#pragma once

#include "common/Clock.h"

// A clock that tells the time it is set to.
class MockClock : public Clock
{
public:
    explicit MockClock(QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0)))
        : m_now(std::move(now))
    {
    }

    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceSecs(qint64 secs) { m_now = m_now.addSecs(secs); }

private:
    QDateTime m_now;
};
