#include "support/ScriptedPrompt.h"

using namespace Qt::StringLiterals;

QVariant ScriptedPrompt::nextAnswer()
{
    return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
}

void ScriptedPrompt::message(Icon icon, const QString& title, const QString& text)
{
    m_entries.append({u"message"_s, icon, title, text});
}

bool ScriptedPrompt::question(Icon icon, const QString& title, const QString& text)
{
    m_entries.append({u"question"_s, icon, title, text});
    return nextAnswer().toBool();
}

std::optional<QString> ScriptedPrompt::input(const QString& caption, const QString& label, const QString& text)
{
    m_entries.append({u"input"_s, Icon::Question, caption, label + u'\n' + text});
    const QVariant answer = nextAnswer();
    if (!answer.isValid())
        return std::nullopt;
    return answer.toString();
}

QString ScriptedPrompt::openFileName(const QString& title, const QString& filter)
{
    m_entries.append({u"open"_s, Icon::Question, title, filter});
    return nextAnswer().toString();
}

QString ScriptedPrompt::saveFileName(const QString& title, const QString& filter, const QString& suggestedName,
                                     const QString&)
{
    m_entries.append({u"save"_s, Icon::Question, title, filter + u'\n' + suggestedName});
    return nextAnswer().toString();
}

QStringList ScriptedPrompt::texts() const
{
    QStringList list;
    for (const Entry& e : m_entries)
        list << e.text;
    return list;
}
