#pragma once
// User messages of the command line: one line each on stderr, control
// characters escaped. Questions are answered No (nothing is overwritten
// without being asked for).
#include <cstdio>
#include <string>

#include "cli/terminal_text.h"
#include "platform/user_message.h"

class StderrMessages : public IUserMessage {
public:
    void Show(const std::string& text) override
    {
        PrintLine(stderr, text);
        ++count;
    }
    bool AskYesNo(const std::string& text) override
    {
        Show(text);
        return false;
    }
    int count = 0;
};
