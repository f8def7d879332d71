#pragma once

#include <QString>
#include <optional>

class CsvImportPreview;

// Every message box, question, input box, file dialog and import preview of the program goes through this
// interface, so that logic can be driven by tests with scripted answers.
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
    // The file a save dialog chose and the name filter it was chosen under (which the dialog may have offered
    // for a format: "CSV (UTF-8, Excel) (*.csv)"); an empty path means cancelled.
    struct SaveTarget
    {
        QString path;
        QString filter;
    };

    // File dialogs take Qt name filters ("csv 文件 (*.csv)", several joined by ";;", the first one chosen at
    // first); an empty result means cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual SaveTarget saveFileName(const QString& title, const QString& filters, const QString& suggestedName,
                                    const QString& defaultSuffix)
        = 0;
    // A CSV file as an import would read it: the user may choose another encoding (preview.setEncoding()) and
    // answers 导入 (true) or 取消 (false).
    virtual bool previewImport(CsvImportPreview& preview) = 0;

    void info(const QString& text, const QString& title = defaultTitle()) { message(Icon::Information, title, text); }
    void warning(const QString& text, const QString& title = defaultTitle()) { message(Icon::Warning, title, text); }
    void error(const QString& text, const QString& title = defaultTitle()) { message(Icon::Error, title, text); }
    bool ask(const QString& text, Icon icon = Icon::Question, const QString& title = defaultTitle())
    {
        return question(icon, title, text);
    }
};
