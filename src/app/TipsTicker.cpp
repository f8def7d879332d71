#include "app/TipsTicker.h"

#include "common/Timing.h"

#include <QPainter>
#include <QTimer>

TipsTicker::TipsTicker(const Timing& timing, QWidget* parent)
    : QWidget(parent)
    , m_timer(timing.makeTimer(this, StepMs, false))
{
    connect(m_timer, &QTimer::timeout, this, &TipsTicker::step);
}

void TipsTicker::setText(const QString& text)
{
    m_text = text;
    m_offset = width();
    updateTimer();
    update();
}

QSize TipsTicker::sizeHint() const
{
    return {200, fontMetrics().height()};
}

void TipsTicker::step()
{
    --m_offset;
    if (m_offset + fontMetrics().horizontalAdvance(m_text) < 0)
        m_offset = width();
    update();
}

// Nothing to scroll, or no one to see it: the timer rests.
void TipsTicker::updateTimer()
{
    if (!m_text.isEmpty() && isVisible())
        m_timer->start();
    else
        m_timer->stop();
}

void TipsTicker::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void TipsTicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void TipsTicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}
