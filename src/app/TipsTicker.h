#pragma once

#include <QWidget>

class QTimer;
class Timing;

// The scrolling tip of the status bar: the text runs from the right edge to the left, one pixel every
// 20 ms, and starts again at the right once it has left the pane.
class TipsTicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StepMs = 20;

    explicit TipsTicker(const Timing& timing, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void step();
    void updateTimer();

    QString m_text;
    int m_offset = 0; // left edge of the text, from the pane's left edge
    QTimer* m_timer;
};
