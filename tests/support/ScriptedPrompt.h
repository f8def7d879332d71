#pragma once

#include "common/Prompt.h"

#include <QList>
#include <QVariant>

#include <functional>

// A prompt for tests: records every box shown and answers from a queue. A question or an import's preview with
// no queued answer fails the running test (and is answered No), and so do answers still queued when the prompt
// goes away; an input box or a file dialog with no queued answer is cancelled.
class ScriptedPrompt : public Prompt
{
public:
    ~ScriptedPrompt() override;

    struct Entry
    {
        QString kind; // "message", "question", "input", "open", "save", "preview"
        Icon icon = Icon::Information;
        QString title;
        QString text;
    };
    // What an import's preview showed as it opened: the detected encoding's name ("GBK") and the warning
    // (empty when every line reads).
    struct Preview
    {
        QString encoding;
        QString warning;
    };

    void message(Icon icon, const QString& title, const QString& text) override;
    bool question(Icon icon, const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter) override;
    SaveTarget saveFileName(const QString& title, const QString& filters, const QString& suggestedName,
                            const QString& defaultSuffix) override;
    bool previewImport(CsvImportPreview& preview) override;

    // Answers in the order they will be asked: bool for questions, QString for inputs and file dialogs, an
    // invalid QVariant to cancel an input. A save dialog takes a path (chosen under the first filter) or a
    // QStringList {path, filter}. A preview takes a bool (import as detected, or cancel) or the name of the
    // encoding to choose before importing (Csv::name(): "Shift-JIS").
    void queue(const QVariant& answer) { m_answers.append(answer); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    const QList<Entry>& entries() const { return m_entries; }
    const QList<Preview>& previews() const { return m_previews; }
    QStringList texts() const;
    Entry last() const { return m_entries.isEmpty() ? Entry() : m_entries.last(); }
    void clear()
    {
        m_entries.clear();
        m_previews.clear();
    }
    // Drops the answers nobody asked for (a test that stops early on purpose).
    void forgetAnswers() { m_answers.clear(); }

    // Runs while each box is "open", after it is recorded: a test can let time pass there, as a user who
    // leaves a box open would.
    void setWhileOpen(std::function<void(const Entry&)> hook) { m_whileOpen = std::move(hook); }

private:
    QVariant nextAnswer();
    void record(const Entry& entry);

    QList<Entry> m_entries;
    QList<Preview> m_previews;
    QList<QVariant> m_answers;
    std::function<void(const Entry&)> m_whileOpen;
};
