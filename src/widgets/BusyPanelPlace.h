#pragma once

#include <QPoint>
#include <QSize>

#include <cmath>

// Where the item-list windows put their busy panel: centred across, its bottom 10 pixels above the middle;
// halves go to the even neighbour.
inline QPoint busyPanelPlace(const QSize& window, const QSize& panel)
{
    const double left = (window.width() - panel.width()) / 2.0;
    const double top = window.height() / 2.0 - panel.height() - 10;
    return {static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top))};
}
