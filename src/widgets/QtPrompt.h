#pragma once

#include "common/Prompt.h"

// The prompt layer shown to the user: message boxes, input boxes, file dialogs and the import's preview.
class QtPrompt : public Prompt
{
public:
    void message(Icon icon, const QString& title, const QString& text) override;
    bool question(Icon icon, const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter) override;
    SaveTarget saveFileName(const QString& title, const QString& filters, const QString& suggestedName,
                            const QString& defaultSuffix) override;
    bool previewImport(CsvImportPreview& preview) override;
};
