#include "common/DebugLog.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

void DebugLog::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}

void DebugLog::appendIfVisible(const QString& entry)
{
    if (m_visible)
        append(entry);
}

void DebugLog::append(const QString& entry)
{
    const QString masked = maskSecrets(entry);
    if (!m_text.isEmpty())
        m_text += u'\n';
    m_text += masked;
    m_lines += masked.count(u'\n') + 1;
    dropOldLines();
    emit appended(masked);
}

void DebugLog::dropOldLines()
{
    if (m_lines <= MaxLines)
        return;
    qsizetype cut = -1;
    for (qsizetype excess = m_lines - MaxLines; excess > 0; --excess)
        cut = m_text.indexOf(u'\n', cut + 1);
    m_text.remove(0, cut + 1);
    m_lines = MaxLines;
}

QString DebugLog::maskSecrets(const QString& text)
{
    // "session=" also covers "top_session="; the value runs to the next separator of a body, an address
    // or a page.
    static const QRegularExpression sessionValue(u"(session=)[^&\\s<>\"']+"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(sessionValue, u"\\1********"_s);
    return masked;
}
