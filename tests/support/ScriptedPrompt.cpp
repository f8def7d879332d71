#include "support/ScriptedPrompt.h"

#include <QTest>

using namespace Qt::StringLiterals;

ScriptedPrompt::~ScriptedPrompt()
{
    if (!m_answers.isEmpty())
        QTest::qFail(qPrintable(u"%1 queued answer(s) were never asked for"_s.arg(m_answers.size())), __FILE__,
                     __LINE__);
}

QVariant ScriptedPrompt::nextAnswer()
{
    return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
}

void ScriptedPrompt::record(const Entry& entry)
{
    m_entries.append(entry);
    if (m_whileOpen)
        m_whileOpen(entry);
}

void ScriptedPrompt::message(Icon icon, const QString& title, const QString& text)
{
    record({u"message"_s, icon, title, text});
}

bool ScriptedPrompt::question(Icon icon, const QString& title, const QString& text)
{
    record({u"question"_s, icon, title, text});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(u"unexpected question: "_s + text), __FILE__, __LINE__);
        return false;
    }
    return nextAnswer().toBool();
}

std::optional<QString> ScriptedPrompt::input(const QString& caption, const QString& label, const QString& text)
{
    record({u"input"_s, Icon::Question, caption, label + u'\n' + text});
    const QVariant answer = nextAnswer();
    if (!answer.isValid())
        return std::nullopt;
    return answer.toString();
}

QString ScriptedPrompt::openFileName(const QString& title, const QString& filter)
{
    record({u"open"_s, Icon::Question, title, filter});
    return nextAnswer().toString();
}

QString ScriptedPrompt::saveFileName(const QString& title, const QString& filter, const QString& suggestedName,
                                     const QString&)
{
    record({u"save"_s, Icon::Question, title, filter + u'\n' + suggestedName});
    return nextAnswer().toString();
}

QStringList ScriptedPrompt::texts() const
{
    QStringList list;
    for (const Entry& e : m_entries)
        list << e.text;
    return list;
}
