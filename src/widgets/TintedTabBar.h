#pragma once

#include <QColor>
#include <QList>
#include <QTabBar>

// A tab bar whose tabs can each be filled with a colour of their own, whatever the style draws; the caption
// is drawn on top of the fill. A tab keeps its colour when other tabs are inserted or removed.
class TintedTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TintedTabBar(QWidget* parent);

    // An invalid colour gives the tab back the style's own look.
    void setTabTint(int index, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    QList<QColor> m_tints; // one per tab
};
