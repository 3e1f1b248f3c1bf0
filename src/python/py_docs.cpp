/*
 * Writes the help texts of the Python classes from the input table, so that names, units, ranges
 * and defaults are not typed twice. InputDoc describes one input, LayerMemberDoc one member across
 * the layers, and CaseClassDoc puts all inputs under a fixed introduction. Defaults are read
 * through each row's get() from a plain CAParam.
 */
#include "python/py_docs.h"

#include "case/aparam.h"
#include "case/input_table.h"

namespace {
std::string Unquoted(std::string text)
{
    // Takes off one pair of quotes. The size test keeps a single quote character from counting as
    // both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::string DefaultOf(const InputSpec& input)
{
    // Built at the first call and shared by later ones; it must stay unchanged.
    static const CAParam defaults;
    return Unquoted(input.get(defaults));
}

std::string ValuesOf(const InputSpec& input)
{
    std::string t;
    for (const std::string& v : input.values)
        t += (t.empty() ? "" : ", ") + v;
    return t;
}
} // namespace

std::string InputDoc(const InputSpec& input)
{
    // Gives "what, unit; range; values; default x". An empty part is left out together with its
    // separator.
    std::string t = input.what;
    if (!input.unit.empty())
        t += ", " + input.unit;
    if (!input.range.empty())
        t += "; " + input.range;
    if (!input.values.empty())
        t += "; " + ValuesOf(input);
    t += "; default " + DefaultOf(input);
    return t;
}

std::string LayerMemberDoc(const std::string& member)
{
    std::string t;
    for (const InputSpec& in : Inputs()) {
        // A negative layer marks an input of the case itself, which has no layer key.
        if (in.layer < 0 || in.member != member)
            continue;
        // The first matching layer supplies the description and unit for all; each layer then adds
        // its own range and default. An unknown member gives an empty text.
        if (t.empty()) {
            t = in.what + (in.unit.empty() ? "" : ", " + in.unit) + ".\n";
        }
        t += std::string("\n") + LayerKey(in.layer) + ": " + in.range + "; default " + DefaultOf(in);
    }
    return t;
}

std::string CaseClassDoc()
{
    std::string t =
        "A case: the grid, the five layers, the dipole, the search plane and the\n"
        "display choices, as entered (validated only by validate() and run()).\n"
        "\n"
        "Case(**inputs) starts from the default case and sets inputs by their\n"
        "--set names; a layer's input as Snow0_muR (or \"Snow0.muR\" in a dict),\n"
        "or later through case.layers[\"Snow0\"].muR. Case(inclination=45,\n"
        "burialDepth=150). Every input is also an attribute, case[\"Snow0.muR\"]\n"
        "reads and writes by the --set name and case.dict() gives them all.\n"
        "Setting a layer's number shows its text as the dialog does; setting a\n"
        "text (muText) takes it as typed.\n"
        "\n"
        "Inputs (name: what, unit; range; default):\n";
    for (const InputSpec& in : Inputs())
        if (in.layer < 0)
            t += "  " + in.name + ": " + InputDoc(in) + "\n";
    t += "\nInputs of each layer (Soil, Snow0, Snow1, Snow2, Air), as Snow0_muR:\n";
    // Layer 0's inputs give one line for each member, and the inner loop gathers the range and
    // default of that member in every layer.
    for (const InputSpec& in : Inputs())
        if (in.layer == 0) {
            std::string ranges;
            for (const InputSpec& other : Inputs())
                if (other.layer >= 0 && other.member == in.member)
                    ranges += std::string(ranges.empty() ? "" : "; ") + LayerKey(other.layer) + " " + other.range +
                              " (default " + DefaultOf(other) + ")";
            t += "  " + in.member + ": " + in.what + (in.unit.empty() ? "" : ", " + in.unit) + "; " + ranges + "\n";
        }
    return t;
}
