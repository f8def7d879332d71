#pragma once

#include "common/Prompt.h"

// The prompt layer shown to the user: message boxes, input boxes and file dialogs.
class QtPrompt : public Prompt
{
public:
    void message(Icon icon, const QString& title, const QString& text) override;
    bool question(Icon icon, const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& suggestedName,
                         const QString& defaultSuffix) override;
};
