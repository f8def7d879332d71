#pragma once

#include "common/Prompt.h"

#include <QList>
#include <QVariant>

#include <functional>

// A prompt for tests: records every box shown and answers from a queue. A question with no queued answer
// fails the running test (and is answered No), and so do answers still queued when the prompt goes away;
// an input box or a file dialog with no queued answer is cancelled.
class ScriptedPrompt : public Prompt
{
public:
    ~ScriptedPrompt() override;

    struct Entry
    {
        QString kind; // "message", "question", "input", "open", "save"
        Icon icon = Icon::Information;
        QString title;
        QString text;
    };

    void message(Icon icon, const QString& title, const QString& text) override;
    bool question(Icon icon, const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& suggestedName,
                         const QString& defaultSuffix) override;

    // Answers in the order they will be asked: bool for questions, QString for inputs and file dialogs,
    // an invalid QVariant to cancel an input.
    void queue(const QVariant& answer) { m_answers.append(answer); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    Entry last() const { return m_entries.isEmpty() ? Entry() : m_entries.last(); }
    void clear() { m_entries.clear(); }
    // Drops the answers nobody asked for (a test that stops early on purpose).
    void forgetAnswers() { m_answers.clear(); }

    // Runs while each box is "open", after it is recorded: a test can let time pass there, as a user who
    // leaves a box open would.
    void setWhileOpen(std::function<void(const Entry&)> hook) { m_whileOpen = std::move(hook); }

private:
    QVariant nextAnswer();
    void record(const Entry& entry);

    QList<Entry> m_entries;
    QList<QVariant> m_answers;
    std::function<void(const Entry&)> m_whileOpen;
};
