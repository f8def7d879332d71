#pragma once

#include <QStringList>
#include <QToolButton>

class QCheckBox;
class QMenu;
class QWidgetAction;

// A drop-down with a check box per group and the entries "全选" / "取消全选". The button shows the
// checked names joined by ",". Check boxes sit in the menu so that several can be ticked in one visit.
class GroupFilterBox : public QToolButton
{
    Q_OBJECT

public:
    GroupFilterBox(const QString& objectName, QWidget* parent);

    // Replaces the groups; the named ones start checked. Emits nothing.
    void setGroups(const QStringList& names, const QStringList& checked);
    // Appends an unchecked group. Emits nothing.
    void addGroup(const QString& name);

    QStringList groups() const;
    QStringList checkedNames() const;

    // As a user would: changing a check emits checksChanged.
    void setChecked(const QString& name, bool checked);
    void setAllChecked(bool checked);

signals:
    void checksChanged();

private:
    QCheckBox* boxOf(const QString& name) const;
    // Sets a box without its own signal.
    static void setQuietly(QCheckBox* box, bool checked);
    void updateText();

    QMenu* m_menu;
    QList<QCheckBox*> m_boxes;
    QStringList m_names; // the boxes' names as stored ("&" in a box's caption is doubled)
    QList<QWidgetAction*> m_actions;
};
