#pragma once

#include <QWidget>

class QTimer;
class Timing;

// The splash window shown while the store opens; one second after it shows, it signals that the main
// window may be created.
class TfrmLoginShow : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLoginShow(const Timing& timing, QWidget* parent = nullptr);

    // Top edge: round(screen height / 2) - round(window height / 1.4); horizontally centred.
    static QPoint placement(const QRect& screen, const QSize& window);

signals:
    void elapsed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
};
