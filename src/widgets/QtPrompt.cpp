/*
 * Implements Prompt with Qt dialogs, each shown modally and parented to the application's active
 * window. Prompt's icon kinds map to QMessageBox icons. A cancelled dialog comes back as nullopt
 * for input, an empty name for opening and an empty SaveTarget for saving. previewImport shows
 * CsvImportDialog and reports whether 导入 was chosen.
 */
#include "widgets/QtPrompt.h"

#include "widgets/CsvImportDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

QWidget* dialogParent()
{
    // With no active window the dialog has no parent and opens as a top-level window.
    return QApplication::activeWindow();
}
} // namespace

void QtPrompt::message(Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, dialogParent());
    box.exec();
}

bool QtPrompt::question(Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, dialogParent());
    // Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::input(const QString& caption, const QString& label, const QString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogParent(), caption, label, QLineEdit::Normal, text, &ok);
    // Cancelling gives nullopt, which the caller can tell apart from an accepted empty answer.
    if (!ok)
        return std::nullopt;
    return answer;
}

QString QtPrompt::openFileName(const QString& title, const QString& filter)
{
    // QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(dialogParent(), title, QString(), filter);
}

Prompt::SaveTarget QtPrompt::saveFileName(const QString& title, const QString& filters, const QString& suggestedName,
                                          const QString& defaultSuffix)
{
    QFileDialog dialog(dialogParent(), title, QString(), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(suggestedName);
    // An empty SaveTarget stands for both a cancelled dialog and an accepted one without a file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The chosen filter is returned with the path, so the caller can tell which format was picked.
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter()};
}

bool QtPrompt::previewImport(CsvImportPreview& preview)
{
    CsvImportDialog dialog(preview, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}
