#pragma once
// The Save and Open file dialogs.
#include <QString>
#include <optional>

class QWidget;

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The full path the user chose, or nothing when the dialog was cancelled.
    virtual std::optional<QString> ChooseSave(QWidget* parent, const QString& initialName) = 0;
    virtual std::optional<QString> ChooseOpen(QWidget* parent, const QString& initialName) = 0;
};

// Qt's file dialogs with the case files' filter and default extension; they
// neither ask before overwriting nor require the file to exist (the commands
// make their own checks).
class CFileDialogs : public IFileChooser {
public:
    std::optional<QString> ChooseSave(QWidget* parent, const QString& initialName) override;
    std::optional<QString> ChooseOpen(QWidget* parent, const QString& initialName) override;
};
