#pragma once
// How the desktop program talks to its user: modal boxes with the
// application's name as caption.
#include <string>

#include "platform/user_message.h"

class QWidget;

// The application's name, the caption of every message box.
inline constexpr const char* kAppName = "Tallowmere";

class IAppMessages : public IUserMessage {
public:
    // The data exchange's complaint about an entry (exclamation icon).
    virtual void Warn(const std::string& text) = 0;
};

// Show: OK button, no icon. AskYesNo: question icon. Warn: exclamation icon.
class CMessageBoxes : public IAppMessages {
public:
    explicit CMessageBoxes(QWidget* parent) : m_parent(parent) {}
    void Show(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void Warn(const std::string& text) override;

private:
    QWidget* m_parent;
};
