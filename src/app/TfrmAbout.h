#pragma once

#include <QWidget>

class QLabel;
struct Endpoints;

// The about box: a borderless window with a picture of the maker's contact details and the version. A
// click on the picture or a label, or Ctrl+W, closes it; pressing the mouse anywhere else drags it.
class TfrmAbout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 469;
    static constexpr int Height = 309;

    explicit TfrmAbout(const Endpoints& endpoints, QWidget* parent = nullptr);

    // Shows the box modally, centred on owner, without waiting for it to close.
    void showCentredOn(const QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QPixmap picture(const Endpoints& endpoints);
    // The picture or a label, when the point is on one of them.
    QWidget* closerAt(const QPoint& pos) const;

    QLabel* m_picture;
    QLabel* m_version;
    QWidget* m_pressedCloser = nullptr;
    bool m_dragging = false;
    QPoint m_grabOffset; // from the window's position to the grabbing mouse
};
