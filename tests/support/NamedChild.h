#pragma once

#include <QObject>
#include <QString>

// The descendant of parent with that object name; a missing control ends the test run with its name.
template<typename T>
T* namedChild(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}
