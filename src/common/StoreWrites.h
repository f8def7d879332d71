#pragma once

#include <QObject>

// Tells the list fills when the store is about to be written and when the writing is done, so that no
// fill keeps a read cursor open while rows of its table change under it. A writer holds a Scope for the
// duration of its writes; scopes nest.
class StoreWrites : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    class Scope
    {
    public:
        explicit Scope(StoreWrites& writes)
            : m_writes(writes)
        {
            if (m_writes.m_depth++ == 0)
                emit m_writes.writeStarting();
        }
        ~Scope()
        {
            if (--m_writes.m_depth == 0)
                emit m_writes.writeFinished();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        StoreWrites& m_writes;
    };

    bool isWriting() const { return m_depth > 0; }

signals:
    void writeStarting();
    void writeFinished();

private:
    int m_depth = 0;
};
