#include "widgets/TintedTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

TintedTabBar::TintedTabBar(QWidget* parent)
    : QTabBar(parent)
{
}

void TintedTabBar::setTabTint(int index, const QColor& colour)
{
    if (index < 0 || index >= m_tints.size() || m_tints.at(index) == colour)
        return;
    m_tints[index] = colour;
    update(tabRect(index));
}

void TintedTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    QStylePainter painter(this);
    for (int i = 0; i < m_tints.size(); ++i) {
        if (!m_tints.at(i).isValid() || !isTabVisible(i))
            continue;
        QStyleOptionTab tab;
        initStyleOption(&tab, i);
        // Inside the frame the style drew, so the tab keeps its outline.
        painter.fillRect(tab.rect.adjusted(2, 2, -2, -1), m_tints.at(i));
        painter.drawControl(QStyle::CE_TabBarTabLabel, tab);
    }
}

void TintedTabBar::tabInserted(int index)
{
    m_tints.insert(index, QColor());
    QTabBar::tabInserted(index);
}

void TintedTabBar::tabRemoved(int index)
{
    m_tints.removeAt(index);
    QTabBar::tabRemoved(index);
}
