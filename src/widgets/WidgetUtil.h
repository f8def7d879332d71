#pragma once

#include <QButtonGroup>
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

// Calls react(id) when a button of the exclusive group becomes checked, however that happens: a click, the
// keyboard, or an accessibility tool that toggles the button without clicking it. The button that loses its
// check stays silent, so one change is one reaction.
template<typename F>
void onChosen(QButtonGroup* group, const QObject* context, F react)
{
    QObject::connect(group, &QButtonGroup::idToggled, context, [react](int id, bool checked) {
        if (checked)
            react(id);
    });
}
} // namespace WidgetUtil
