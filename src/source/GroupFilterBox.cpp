/*
 * Keeps three lists (the menu's widget actions, their check boxes and the stored group names) at
 * matching indexes, so entry i of one belongs with entry i of the others. setGroups and addGroup
 * build the entries. Changes made from code go through setQuietly, which blocks each box's own
 * signal; the calling method then refreshes the button text and emits checksChanged once. A box
 * ticked by the user fires its toggled signal, which refreshes the text and emits checksChanged
 * for that one click.
 */
#include "source/GroupFilterBox.h"

#include "widgets/WidgetUtil.h"

#include <QCheckBox>
#include <QMenu>
#include <QWidgetAction>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

GroupFilterBox::GroupFilterBox(const QString& objectName, QWidget* parent)
    : QToolButton(parent)
    , m_menu(named(new QMenu(this), objectName + u"Menu"_s))
{
    setObjectName(objectName);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMinimumWidth(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMenu(m_menu);

    QAction* all = named(m_menu->addAction(u"全选"_s), objectName + u"All"_s);
    QAction* none = named(m_menu->addAction(u"取消全选"_s), objectName + u"None"_s);
    m_menu->addSeparator();
    connect(all, &QAction::triggered, this, [this] { setAllChecked(true); });
    connect(none, &QAction::triggered, this, [this] { setAllChecked(false); });
}

void GroupFilterBox::setGroups(const QStringList& names, const QStringList& checked)
{
    // The three lists are emptied together so their indexes stay aligned. The separator and the
    // two fixed entries stay in the menu. deleteLater defers each action's destruction to the
    // event loop.
    for (QWidgetAction* action : std::as_const(m_actions)) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    m_actions.clear();
    m_boxes.clear();
    m_names.clear();
    for (const QString& name : names)
        addGroup(name);
    // Checks are matched against the stored names, with letter case counted. A checked name that
    // is not among names is ignored: names {A, B} with checked {B, C} start with only B checked.
    for (int i = 0; i < m_boxes.size(); ++i)
        setQuietly(m_boxes.at(i), checked.contains(m_names.at(i)));
    updateText();
}

void GroupFilterBox::addGroup(const QString& name)
{
    auto* action = new QWidgetAction(m_menu);
    // The caption doubles "&" so Qt shows it as a character rather than as a shortcut marker.
    // m_names keeps the name as given.
    auto* box = new QCheckBox(QString(name).replace(u'&', u"&&"_s), m_menu);
    box->setContentsMargins(6, 2, 6, 2);
    action->setDefaultWidget(box);
    m_menu->addAction(action);
    m_actions.append(action);
    m_boxes.append(box);
    m_names.append(name);
    // Each user toggle refreshes the text and emits checksChanged at once, one signal per click.
    connect(box, &QCheckBox::toggled, this, [this] {
        updateText();
        emit checksChanged();
    });
    updateText();
}

QStringList GroupFilterBox::groups() const
{
    return m_names;
}

QStringList GroupFilterBox::checkedNames() const
{
    QStringList names;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isChecked())
            names.append(m_names.at(i));
    }
    return names;
}

QCheckBox* GroupFilterBox::boxOf(const QString& name) const
{
    const qsizetype i = m_names.indexOf(name);
    return i < 0 ? nullptr : m_boxes.at(i);
}

void GroupFilterBox::setChecked(const QString& name, bool checked)
{
    QCheckBox* box = boxOf(name);
    // An unknown name, or a box already in the wanted state, changes nothing and emits nothing.
    if (!box || box->isChecked() == checked)
        return;
    setQuietly(box, checked);
    updateText();
    emit checksChanged();
}

void GroupFilterBox::setAllChecked(bool checked)
{
    for (QCheckBox* box : std::as_const(m_boxes))
        setQuietly(box, checked);
    updateText();
    emit checksChanged();
}

void GroupFilterBox::setQuietly(QCheckBox* box, bool checked)
{
    // The caller tells of the change once, after all its boxes are set.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

void GroupFilterBox::updateText()
{
    // For example, checked "A&B" and "C" give the text "A&&B,C", which the button shows as
    // "A&B,C".
    setText(checkedNames().join(u',').replace(u'&', u"&&"_s));
}
