#pragma once
// What the program tells the user and asks of them. The desktop program shows
// modal boxes with the application's name as caption, the command line writes
// to stderr, tests record.
#include <string>

class IUserMessage {
public:
    virtual ~IUserMessage() = default;
    // One message with an OK button.
    virtual void Show(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};
