/*
 * Connects what validation says or does with the inputs a user can set, using the table from
 * Inputs(). InputsOfMessage searches a message for the rule names listed there, and HintOf words
 * the names it finds as a --set hint. MovedInputNotes needs no message: it compares the case
 * before and after validation.
 */
#include "cli/validation_hint.h"

#include <algorithm>
#include <cctype>

#include "case/aparam.h"
#include "case/input_table.h"

namespace {
bool Contains(const std::string& text, const std::string& part)
{
    // Compares without regard to case, byte by byte. The unsigned char parameter matters because
    // std::tolower is undefined for negative values, which the bytes of "°" or "σ" can be as plain
    // char.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// Every input a rule's name stands for, in the order of the table.
std::vector<std::string> InputsNamed(const std::string& ruleName)
{
    std::vector<std::string> names;
    for (const InputSpec& in : Inputs())
        for (const std::string& r : in.ruleNames)
            if (r == ruleName)
                names.push_back(in.name);
    return names;
}
} // namespace

// The first rule name found in the message decides, so the table's order matters when several
// would fit. Every input sharing that rule name is returned, not just the one that matched.
std::vector<std::string> InputsOfMessage(const std::string& message, const CAParam& param)
{
    // The rules that name their inputs in words ("Dipole Inclination").
    for (const InputSpec& in : Inputs())
        for (const std::string& ruleName : in.ruleNames)
            if (Contains(message, ruleName))
                return InputsNamed(ruleName);

    // Layer rules name the layer as the case does ("Snow 1 σ").
    for (int n = 0; n < kLayerCount; ++n) {
        // A layer without a name is skipped: the search text would shrink to the rule's ending
        // alone and could match a message about another layer.
        const std::string& name = param.m_layers[n].m_name;
        if (name.empty())
            continue;
        for (const InputSpec& in : Inputs()) {
            if (in.layer != n)
                continue;
            for (const std::string& after : in.layerRuleNames)
                if (message.find(name + after) != std::string::npos)
                    return {in.name};
        }
    }
    return {};
}

std::string HintOf(const std::vector<std::string>& inputs)
{
    if (inputs.empty())
        return "";
    std::string h = " (--set " + inputs[0];
    // The last name is joined with "or" and those before it with commas; with two names there is
    // only the "or".
    for (size_t k = 1; k < inputs.size(); ++k)
        h += (k + 1 == inputs.size() ? " or " : ", ") + inputs[k];
    return h + ")";
}

std::vector<std::string> MovedInputNotes(const CAParam& before, const CAParam& after)
{
    std::vector<std::string> notes;
    // The layers' depths first, from the bottom up, then the others.
    for (const bool layers : {true, false}) {
        for (const InputSpec& in : Inputs()) {
            // Inputs without a raster note are never reported. A layer index of 0 or more marks a
            // layer's input, which picks the pass it belongs to.
            if (in.rasterNote.empty() || (in.layer >= 0) != layers)
                continue;
            // The values are compared as the texts the user sees, so a change too small to show in
            // them gives no note.
            const std::string from = in.get(before);
            const std::string to = in.get(after);
            if (from != to)
                notes.push_back(in.name + " " + from + " → " + to + " " + in.unit + ": " + in.rasterNote);
        }
    }
    return notes;
}
