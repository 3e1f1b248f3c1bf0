/*
 * Builds the list of --set inputs once and serves lookups, the list of names and the help text
 * from it. Each row carries a getter and a setter that work on a CAParam handed in by the caller,
 * so the table holds no case data of its own. Setters of numbers parse the text and throw
 * UsageError when it does not parse; they do not compare it with the row's range, which is only
 * text for the reader. The help runs the getters on a validated default case to show the defaults.
 */
#include "cli/input_table.h"

#include <algorithm>
#include <cstdint>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/number_text.h"
#include "case/validate.h"
#include "cli/options.h"
#include "platform/user_message.h"

namespace {
int32_t ReadInt(const std::string& name, const std::string& value)
{
    auto v = ParseInt32(value);
    if (!v)
        throw UsageError{"--set " + name + ": \"" + value + "\" is not a whole number"};
    return *v;
}

// Parsed as a double and then narrowed, so the stored value is the nearest the float member can
// hold and may differ from the typed digits.
float ReadFloat(const std::string& name, const std::string& value)
{
    auto v = ParseDouble(value);
    if (!v)
        throw UsageError{"--set " + name + ": \"" + value + "\" is not a number"};
    return static_cast<float>(*v);
}

InputSpec IntInput(std::string name, std::string what, std::string unit, std::string range,
                   int32_t CAParam::*member, std::vector<std::string> values = {})
{
    // The name is copied here, not moved like the other texts, because the setter below still
    // captures it for its error message.
    InputSpec s{name, std::move(what), std::move(unit), std::move(range), std::move(values), {}, {}};
    s.get = [member](const CAParam& p) { return std::to_string(p.*member); };
    s.set = [member, name](CAParam& p, const std::string& v) { p.*member = ReadInt(name, v); };
    return s;
}

// Appends seven rows for layer n: the depth, three numbers, then the same three as texts.
void AddLayerInputs(std::vector<InputSpec>& t, int n)
{
    const std::string key = LayerKey(n);
    const bool air = n == kAir;
    // These accessors are copied into the rows' lambdas and hold n by value, since the table
    // outlives this call. They index the layers of whichever case is passed in, never a fixed one.
    auto layer = [n](CAParam& p) -> CLayer& { return p.m_layers[n]; };
    auto clayer = [n](const CAParam& p) -> const CLayer& { return p.m_layers[n]; };

    InputSpec depth{key + ".depth", "thickness of the layer", "cm",
                    air ? "derived: the height left above Snow 2 (a value set here is replaced)"
                        : "0 to the model height; moved to whole cells",
                    {}, {}, {}};
    depth.get = [clayer](const CAParam& p) { return std::to_string(clayer(p).m_depth); };
    depth.set = [layer, name = depth.name](CAParam& p, const std::string& v) { layer(p).m_depth = ReadInt(name, v); };
    t.push_back(depth);

    // A number is shown again as the dialog shows it; a text is taken as
    // typed and read as the dialog reads it.
    struct Number {
        const char* member;
        const char* textMember;
        const char* what;
        const char* unit;
        std::string range;
        float CLayer::*value;
        std::string CLayer::*text;
    } numbers[] = {
        {"muR", "muText", "relative permeability μr", "", "1.0 to 5.0", &CLayer::m_muR, &CLayer::m_muText},
        {"epsR", "epsText", "relative permittivity εr", "", "1.0 to 10.0", &CLayer::m_epsR, &CLayer::m_epsText},
        {"sigma", "sigmaText", "electric conductivity σ", "S/m", air ? "0 to 1.0e-3" : "1.0e-10 to 1.0e-3",
         &CLayer::m_sigma, &CLayer::m_sigmaText},
    };
    // Numbers and texts get a loop each, so that the help lists muR, epsR and sigma together
    // before muText, epsText and sigmaText.
    for (const Number& num : numbers) {
        InputSpec v{key + "." + num.member, num.what, num.unit, num.range, {}, {}, {}};
        v.get = [clayer, m = num.value](const CAParam& p) { return FormatShortest(clayer(p).*m); };
        v.set = [layer, m = num.value, name = v.name](CAParam& p, const std::string& text) {
            layer(p).*m = ReadFloat(name, text);
            // Each quantity is stored twice, as a float and as text. Formatting the texts again
            // after the number changes keeps the pair in step, and it replaces a text set earlier
            // for this quantity, so the order of --set options matters.
            FormatLayerTexts(p);
        };
        t.push_back(v);
    }
    for (const Number& num : numbers) {
        InputSpec v{key + "." + num.textMember, std::string(num.member) + " as typed in the dialog",
                    "", "its leading number is read, the rest ignored", {}, {}, {}};
        v.get = [clayer, m = num.text](const CAParam& p) { return "\"" + clayer(p).*m + "\""; };
        // The reverse direction: the text is kept exactly as typed and the number is derived from
        // it, so "3.2 wet" stays as the text while 3.2 becomes the value. Unlike the numeric
        // setter, this one throws no UsageError of its own.
        v.set = [layer, m = num.text, value = num.value](CAParam& p, const std::string& text) {
            layer(p).*m = text;
            layer(p).*value = static_cast<float>(ParseLeadingNumber(text));
        };
        t.push_back(v);
    }
}

// The order of the rows here is the order of the help and of InputNames. A new whole-number member
// needs just one IntInput row; its getter and setter come from the member pointer.
std::vector<InputSpec> BuildTable()
{
    std::vector<InputSpec> t;
    InputSpec file{"fileName", "file name stored with the case (no folder)", "", "any name", {}, {}, {}};
    file.get = [](const CAParam& p) { return "\"" + p.m_fileName + "\""; };
    file.set = [](CAParam& p, const std::string& v) { p.m_fileName = v; };
    t.push_back(file);
    t.push_back(IntInput("cellSizeCm", "Yee cell edge", "cm", "2 to 20", &CAParam::m_cellSizeCm));
    t.push_back(IntInput("xCells", "cells along x", "", "odd, 21 to 401", &CAParam::m_xCells));
    t.push_back(IntInput("yCells", "cells along y", "", "always made equal to xCells", &CAParam::m_yCells));
    t.push_back(IntInput("zCells", "cells along z (vertical)", "", "odd, 21 to 201 and at most xCells/2 + 1",
                         &CAParam::m_zCells));
    t.push_back(IntInput("burialDepth", "depth of the dipole below the snow surface", "cm",
                         "0 to the snow depth; moved to whole cells", &CAParam::m_burialDepth));
    t.push_back(IntInput("inclination", "dipole inclination", "degrees", "0 to 90", &CAParam::m_inclination));
    t.push_back(IntInput("searchElevation", "height of the search plane above the snow surface", "cm",
                         "0 to the top of the model; moved to whole cells", &CAParam::m_searchElevation));
    t.push_back(IntInput("viewPlane", "plane of the view", "", "", &CAParam::m_viewPlane,
                         {"0 x-y", "1 x-z", "2 y-z"}));
    t.push_back(IntInput("profileMode", "H field profile", "", "", &CAParam::m_profileMode,
                         {"0 absolute", "1 signed"}));
    t.push_back(IntInput("antennaChoice", "receiver antennas", "", "", &CAParam::m_antennaChoice,
                         {"0 three antennas", "1 two antennas"}));
    for (int n = 0; n < kLayerCount; ++n)
        AddLayerInputs(t, n);
    return t;
}

// Lets validation run without a user: messages are dropped and every question is answered with no.
class Silent : public IUserMessage {
public:
    void Show(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};
} // namespace

const std::vector<InputSpec>& Inputs()
{
    // Built on the first call and kept until the program ends, so references to the table and
    // pointers from FindInput stay valid. Initialising a static local is thread-safe.
    static const std::vector<InputSpec> table = BuildTable();
    return table;
}

const InputSpec* FindInput(const std::string& name)
{
    const auto& t = Inputs();
    // The name must match exactly, including case: "xcells" does not find xCells.
    const auto it = std::find_if(t.begin(), t.end(), [&](const InputSpec& s) { return s.name == name; });
    return it == t.end() ? nullptr : &*it;
}

std::vector<std::string> InputNames()
{
    std::vector<std::string> names;
    for (const InputSpec& s : Inputs())
        names.push_back(s.name);
    return names;
}

std::string InputsHelp()
{
    // Defaults as the default case shows them once validated.
    CAParam defaults;
    FormatLayerTexts(defaults);
    Silent silent;
    // Validation may adjust the case, so it has to run before the getters are asked for defaults.
    Validate(defaults, silent);

    std::string out = "Inputs (--set NAME=VALUE; layers Soil, Snow0, Snow1, Snow2, Air):\n";
    for (const InputSpec& s : Inputs()) {
        std::string line = "  " + s.name;
        // Pads the name to column 20: "  xCells" has 8 characters and gets 12 spaces. A longer
        // name still gets one space, so it never runs into its description.
        line += std::string(line.size() < 20 ? 20 - line.size() : 1, ' ');
        line += s.what;
        if (!s.unit.empty())
            line += ", " + s.unit;
        // A row has either a range or selector values, and both follow the same colon: viewPlane
        // has an empty range and reads "plane of the view: 0 x-y, 1 x-z, 2 y-z".
        line += ": " + s.range;
        for (size_t k = 0; k < s.values.size(); ++k)
            line += (k == 0 ? "" : ", ") + s.values[k];
        line += " (default " + s.get(defaults) + ")\n";
        out += line;
    }
    return out;
}
