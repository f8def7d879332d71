/*
 * Builds the fixed 300×130 white box that mirrors a BusyPanel: a caption, an endless progress bar,
 * a red retry label and a cancel button. The state object drives everything. Each changed signal
 * re-runs sync, which copies the texts and the visibility flags into the widgets. The cancel
 * button only forwards to the state's requestCancel, and any hiding follows from a later change.
 */
#include "widgets/BusyPanelWidget.h"

#include "common/BusyPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BusyPanelWidget::BusyPanelWidget(BusyPanel& state, QWidget* parent)
    : QFrame(parent)
    , m_state(state)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(300, 130);

    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(u"Caption"_s);
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignCenter);
    // An endless bar stands for the animation.
    auto* animation = new QProgressBar(this);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    animation->setMaximumHeight(10);
    m_retry = new QLabel(this);
    m_retry->setObjectName(u"RetryLabel"_s);
    m_retry->setAlignment(Qt::AlignCenter);
    m_retry->setStyleSheet(u"color: rgb(255, 0, 0);"_s);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"CancelButton"_s);

    layout->addWidget(m_caption, 1);
    layout->addWidget(animation);
    layout->addWidget(m_retry);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    // The widget does not hide itself here; it disappears only once the state reports itself
    // invisible.
    connect(m_cancel, &QPushButton::clicked, &m_state, &BusyPanel::requestCancel);
    connect(&m_state, &BusyPanel::changed, this, &BusyPanelWidget::sync);
    // The first sync matches the widget to the state as it already is, before any change is
    // signalled.
    sync();
}

void BusyPanelWidget::sync()
{
    m_caption->setText(m_state.caption());
    m_retry->setText(m_state.retryText());
    m_retry->setVisible(m_state.isRetryVisible());
    m_cancel->setVisible(m_state.isCancelVisible());
    setVisible(m_state.isVisible());
    // Raising keeps the box above its sibling widgets, which may have been stacked over it while
    // it was hidden.
    if (m_state.isVisible())
        raise();
}
