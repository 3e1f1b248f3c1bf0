#pragma once
// User messages of the command line: one line each on stderr. Questions are
// answered No (nothing is overwritten without being asked for).
#include <cstdio>
#include <string>

#include "platform/user_message.h"

class StderrMessages : public IUserMessage {
public:
    void Show(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++count;
    }
    bool AskYesNo(const std::string& text) override
    {
        Show(text);
        return false;
    }
    int count = 0;
};
