#pragma once
// A user-message sink for tests: records every text shown and answers
// questions with a preset answer.
#include <string>
#include <vector>

#include "platform/user_message.h"

class RecordingMessages : public IUserMessage {
public:
    void Show(const std::string& text) override { shown.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }

    std::vector<std::string> shown;
    std::vector<std::string> asked;
    bool answer = false;
};
