#pragma once

#include <QFrame>

class BusyPanel;
class QLabel;
class QPushButton;

// The floating busy box: mirrors a BusyPanel (caption, red retry label, "取消").
class BusyPanelWidget : public QFrame
{
    Q_OBJECT

public:
    BusyPanelWidget(BusyPanel& state, QWidget* parent);

private:
    void sync();

    BusyPanel& m_state;
    QLabel* m_caption;
    QLabel* m_retry;
    QPushButton* m_cancel;
};
