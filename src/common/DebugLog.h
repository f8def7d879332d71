#pragma once

#include <QObject>
#include <QString>

// The debug view's text. Responses are kept only while the view is visible; failures of the answer
// parsers are kept always and show when the view is opened. Session keys never enter it in clear. Like the
// view itself, it keeps only the last MaxLines lines.
class DebugLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 20000;

    using QObject::QObject;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void toggle() { setVisible(!m_visible); }

    QString text() const { return m_text; }

    // Appends when the view is visible (responses, request bodies).
    void appendIfVisible(const QString& entry);
    // Appends whatever the view's state (parser and store failures).
    void append(const QString& entry);

    // Replaces the value of every "session=" and "top_session=" entry by asterisks.
    static QString maskSecrets(const QString& text);

signals:
    void visibilityChanged(bool visible);
    void appended(const QString& entry);

private:
    void dropOldLines();

    bool m_visible = false;
    QString m_text;
    qsizetype m_lines = 0;
};
