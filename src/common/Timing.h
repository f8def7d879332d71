#pragma once

#include <QObject>
#include <QTimer>

// The one place that turns the program's timer intervals into real ones. The program runs at scale 1.0;
// tests shrink time so that a ten-second countdown passes in milliseconds.
class Timing
{
public:
    explicit Timing(double scale = 1.0)
        : m_scale(scale)
    {
    }

    double scale() const { return m_scale; }
    int scaled(int intervalMs) const;

    // A stopped timer owned by parent, with the scaled interval.
    QTimer* makeTimer(QObject* parent, int intervalMs, bool singleShot) const;

    template<typename Functor>
    void singleShot(int intervalMs, const QObject* context, Functor&& functor) const
    {
        QTimer::singleShot(scaled(intervalMs), context, std::forward<Functor>(functor));
    }

private:
    double m_scale;
};
