#pragma once

#include <QObject>
#include <QString>

namespace WidgetUtil {
// Gives a new widget its object name (tests find controls by it) and returns it.
template<typename T>
T* named(T* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}
} // namespace WidgetUtil
