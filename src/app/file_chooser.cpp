/*
 * Runs Qt's modal file dialog for both Save and Open; the two differ only in the accept mode, so
 * filter, suffix and options stay the same for both.
 */
#include "app/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

namespace {
std::optional<QString> Run(QWidget* parent, const QString& initialName, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // AnyFile lets the user enter a name that does not exist yet, in Open as well.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Brackenholt Files (*.tmcase)"));
    // Added to a name typed without an extension: "case" comes back as "case.tmcase".
    dialog.setDefaultSuffix(QStringLiteral("tmcase"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a usable name counts as cancelled.
    if (files.isEmpty() || files.front().isEmpty())
        return std::nullopt;
    return files.front();
}
} // namespace

std::optional<QString> CFileDialogs::ChooseSave(QWidget* parent, const QString& initialName)
{
    return Run(parent, initialName, QFileDialog::AcceptSave);
}

std::optional<QString> CFileDialogs::ChooseOpen(QWidget* parent, const QString& initialName)
{
    return Run(parent, initialName, QFileDialog::AcceptOpen);
}
