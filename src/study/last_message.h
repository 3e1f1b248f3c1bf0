#pragma once
// The user messages of a case that runs unattended: the last one shown (a
// validation or set-up refusal, a note of the view) is kept for its row of
// the summary; a question is answered No.
#include <string>

#include "platform/user_message.h"

class LastMessage : public IUserMessage {
public:
    void Show(const std::string& text) override { last = text; }
    bool AskYesNo(const std::string& text) override
    {
        last = text;
        return false;
    }
    std::string last;
};
