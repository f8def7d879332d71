#include "common/SyncPlanState.h"

#include "common/CsvImportPreview.h"

using namespace Qt::StringLiterals;

SyncPlanState::SyncPlanState(QObject* parent)
    : QObject(parent)
{
}

void SyncPlanState::RunPrompt::message(Icon icon, const QString& title, const QString& text)
{
    Q_UNUSED(title);
    emit m_state.told(icon, text);
}

bool SyncPlanState::RunPrompt::question(Icon icon, const QString& title, const QString& text)
{
    Q_UNUSED(icon);
    Q_UNUSED(title);
    emit m_state.told(Icon::Question, text + u" (同步计划未询问,按\"否\"处理)"_s);
    return false;
}

std::optional<QString> SyncPlanState::RunPrompt::input(const QString& caption, const QString& label,
                                                       const QString& text)
{
    Q_UNUSED(caption);
    Q_UNUSED(label);
    Q_UNUSED(text);
    return std::nullopt;
}

QString SyncPlanState::RunPrompt::openFileName(const QString& title, const QString& filter)
{
    Q_UNUSED(title);
    Q_UNUSED(filter);
    return QString();
}

Prompt::SaveTarget SyncPlanState::RunPrompt::saveFileName(const QString& title, const QString& filters,
                                                          const QString& suggestedName, const QString& defaultSuffix)
{
    Q_UNUSED(title);
    Q_UNUSED(filters);
    Q_UNUSED(suggestedName);
    Q_UNUSED(defaultSuffix);
    return {};
}

bool SyncPlanState::RunPrompt::previewImport(CsvImportPreview& preview)
{
    // An import replaces or adds to a list: never on a question nobody saw.
    return question(Icon::Question, preview.title(), preview.question());
}
