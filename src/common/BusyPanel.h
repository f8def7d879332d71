#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

// State of a busy panel: the floating box with a caption, a red retry label and a "取消" button that
// shows while a job or a list fill runs. The widget only mirrors this object.
class BusyPanel : public QObject
{
    Q_OBJECT

public:
    BusyPanel(const QString& caption, bool cancelVisible, QObject* parent = nullptr);

    bool isVisible() const { return m_visible; }
    QString caption() const { return m_caption; }
    QString retryText() const { return m_retryText; }
    bool isRetryVisible() const { return m_retryVisible; }
    bool isCancelVisible() const { return m_cancelVisible; }

    void show();
    void show(const QString& caption);
    void hide();
    void setCaption(const QString& caption);
    // A caption that changes per row: shown at most every ~50 ms, so that long work does not spend its
    // time repainting. The last one before a plain setCaption or hide may be skipped.
    void setProgressCaption(const QString& caption);
    void setRetryText(const QString& text);
    void setRetryVisible(bool visible);
    void setCancelVisible(bool visible);

    // The "取消" button was pressed.
    void requestCancel();

signals:
    void changed();
    void shown();
    void cancelRequested();

private:
    bool m_visible = false;
    QString m_caption;
    QString m_retryText;
    bool m_retryVisible = false;
    bool m_cancelVisible = false;
    QElapsedTimer m_sinceProgress;
};
