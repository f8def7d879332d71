#pragma once

#include <QString>
#include <optional>

// Every message box, question, input box and file dialog of the program goes through this interface,
// so that logic can be driven by tests with scripted answers.
class Prompt
{
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~Prompt() = default;

    // The standard title of notices, questions, warnings and most errors.
    static QString defaultTitle() { return QStringLiteral("提示"); }
    // The title of fatal start-up errors.
    static QString fatalTitle() { return QStringLiteral("错误"); }

    virtual void message(Icon icon, const QString& title, const QString& text) = 0;
    // A Yes/No box; true when the user answers Yes.
    virtual bool question(Icon icon, const QString& title, const QString& text) = 0;
    // A one-line input box; empty optional when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& label, const QString& text) = 0;
    // File dialogs take Qt name filters ("csv 文件 (*.csv)"); an empty result means cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& suggestedName,
                                 const QString& defaultSuffix)
        = 0;

    void info(const QString& text, const QString& title = defaultTitle()) { message(Icon::Information, title, text); }
    void warning(const QString& text, const QString& title = defaultTitle()) { message(Icon::Warning, title, text); }
    void error(const QString& text, const QString& title = defaultTitle()) { message(Icon::Error, title, text); }
    bool ask(const QString& text, Icon icon = Icon::Question, const QString& title = defaultTitle())
    {
        return question(icon, title, text);
    }
};
