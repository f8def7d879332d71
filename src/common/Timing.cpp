#include "common/Timing.h"

#include <cmath>

int Timing::scaled(int intervalMs) const
{
    if (intervalMs <= 0)
        return 0;
    return std::max(1, static_cast<int>(std::lround(intervalMs * m_scale)));
}

QTimer* Timing::makeTimer(QObject* parent, int intervalMs, bool singleShot) const
{
    auto* timer = new QTimer(parent);
    timer->setInterval(scaled(intervalMs));
    timer->setSingleShot(singleShot);
    return timer;
}
