#include "common/BusyPanel.h"

using namespace Qt::StringLiterals;

BusyPanel::BusyPanel(const QString& caption, bool cancelVisible, QObject* parent)
    : QObject(parent)
    , m_caption(caption)
    , m_retryText(u"重试 = 10"_s)
    , m_cancelVisible(cancelVisible)
{
}

void BusyPanel::show()
{
    if (m_visible)
        return;
    m_visible = true;
    emit shown();
    emit changed();
}

void BusyPanel::show(const QString& caption)
{
    m_caption = caption;
    if (m_visible)
        emit changed();
    else
        show();
}

void BusyPanel::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    emit changed();
}

void BusyPanel::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit changed();
}

void BusyPanel::setProgressCaption(const QString& caption)
{
    constexpr qint64 MinIntervalMs = 50;
    if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() < MinIntervalMs)
        return;
    m_sinceProgress.start();
    setCaption(caption);
}

void BusyPanel::setRetryText(const QString& text)
{
    if (m_retryText == text)
        return;
    m_retryText = text;
    emit changed();
}

void BusyPanel::setRetryVisible(bool visible)
{
    if (m_retryVisible == visible)
        return;
    m_retryVisible = visible;
    emit changed();
}

void BusyPanel::setCancelVisible(bool visible)
{
    if (m_cancelVisible == visible)
        return;
    m_cancelVisible = visible;
    emit changed();
}

void BusyPanel::requestCancel()
{
    emit cancelRequested();
}
