#include "cli/validation_hint.h"

#include <algorithm>
#include <cctype>

#include "case/aparam.h"
#include "cli/options.h"

namespace {
bool Contains(const std::string& text, const std::string& part)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

std::string Key(int n, const char* member)
{
    return std::string(LayerKey(n)) + "." + member;
}
} // namespace

std::vector<std::string> InputsOfMessage(const std::string& message, const CAParam& param)
{
    const std::vector<std::string> lowerDepths = {Key(kSoil, "depth"), Key(kSnow0, "depth"),
                                                  Key(kSnow1, "depth"), Key(kSnow2, "depth")};
    struct Rule {
        const char* phrase;
        std::vector<std::string> inputs;
    };
    const Rule fixed[] = {
        {"Yee Cell Size", {"cellSizeCm"}},
        {"x Cells", {"xCells"}},
        {"z Cells", {"zCells"}},
        {"soil layer depth", {Key(kSoil, "depth")}},
        {"surface height", lowerDepths},
        {"total depth of all layers", lowerDepths},
        {"burial depth", {"burialDepth"}},
        {"Dipole Inclination", {"inclination"}},
        {"Search Plane Elevation", {"searchElevation"}},
        {"View Plane", {"viewPlane"}},
        {"H Field Profile", {"profileMode"}},
        {"# of Rx Antennas", {"antennaChoice"}},
    };
    for (const Rule& r : fixed)
        if (Contains(message, r.phrase))
            return r.inputs;

    // Layer rules name the layer as the case does ("Snow 1 σ").
    for (int n = 0; n < kLayerCount; ++n) {
        const std::string& name = param.m_layers[n].m_name;
        if (name.empty() || message.find(name + " ") == std::string::npos)
            continue;
        if (message.find(name + " μr") != std::string::npos)
            return {Key(n, "muR")};
        if (message.find(name + " ξr") != std::string::npos || message.find(name + " εr") != std::string::npos)
            return {Key(n, "epsR")};
        if (message.find(name + " σ ") != std::string::npos)
            return {Key(n, "sigma")};
        if (message.find(name + " cm") != std::string::npos || Contains(message, "depth"))
            return {Key(n, "depth")};
    }
    return {};
}

std::string HintOf(const std::vector<std::string>& inputs)
{
    if (inputs.empty())
        return "";
    std::string h = " (--set " + inputs[0];
    for (size_t k = 1; k < inputs.size(); ++k)
        h += (k + 1 == inputs.size() ? " or " : ", ") + inputs[k];
    return h + ")";
}

std::vector<std::string> MovedInputNotes(const CAParam& before, const CAParam& after)
{
    std::vector<std::string> notes;
    auto note = [&](const std::string& name, int32_t from, int32_t to, const char* why) {
        if (from != to)
            notes.push_back(name + " " + std::to_string(from) + " → " + std::to_string(to) + " cm: " + why);
    };
    for (int n = kSoil; n <= kSnow2; ++n)
        note(Key(n, "depth"), before.m_layers[n].m_depth, after.m_layers[n].m_depth, "depths are whole cells");
    note("burialDepth", before.m_burialDepth, after.m_burialDepth, "depths are whole cells");
    note("searchElevation", before.m_searchElevation, after.m_searchElevation, "heights are whole cells");
    return notes;
}
