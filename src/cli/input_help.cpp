/*
 * Builds the --set help from the table of inputs, so that a row added there shows up here by
 * itself. A default case is formatted and validated first, and each row's getter then reads its
 * default from that case.
 */
#include "cli/input_help.h"

#include "case/aparam.h"
#include "case/input_table.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "platform/user_message.h"

namespace {
class Silent : public IUserMessage {
public:
    void Show(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};
} // namespace

std::string InputsHelp()
{
    // Defaults as the default case shows them once validated.
    CAParam defaults;
    FormatLayerTexts(defaults);
    Silent silent;
    Validate(defaults, silent);

    std::string out = "Inputs (--set NAME=VALUE; layers";
    for (int n = 0; n < kLayerCount; ++n)
        out += std::string(n == 0 ? " " : ", ") + LayerKey(n);
    out += "):\n";
    for (const InputSpec& s : Inputs()) {
        std::string line = "  " + s.name;
        // Descriptions line up at column 20: a line of 8 characters gets 12 spaces, and one that
        // has already reached 20 still gets one.
        line += std::string(line.size() < 20 ? 20 - line.size() : 1, ' ');
        line += s.what;
        if (!s.unit.empty())
            line += ", " + s.unit;
        line += ": " + s.range;
        for (size_t k = 0; k < s.values.size(); ++k)
            line += (k == 0 ? "" : ", ") + s.values[k];
        line += " (default " + s.get(defaults) + ")\n";
        out += line;
    }
    return out;
}
