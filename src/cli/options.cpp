#include "cli/options.h"

#include <algorithm>
#include <cstdint>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/number_text.h"

namespace {
constexpr const char* kLayerKeys[kLayerCount] = {"Soil", "Snow0", "Snow1", "Snow2", "Air"};

struct IntField {
    const char* name;
    int32_t CAParam::*member;
};

// The integer inputs of the case, by their member names without "m_".
constexpr IntField kIntFields[] = {
    {"cellSizeCm", &CAParam::m_cellSizeCm},   {"xCells", &CAParam::m_xCells},
    {"yCells", &CAParam::m_yCells},           {"zCells", &CAParam::m_zCells},
    {"burialDepth", &CAParam::m_burialDepth}, {"inclination", &CAParam::m_inclination},
    {"viewPlane", &CAParam::m_viewPlane},     {"searchElevation", &CAParam::m_searchElevation},
    {"profileMode", &CAParam::m_profileMode}, {"antennaChoice", &CAParam::m_antennaChoice},
};

int32_t ReadInt(const std::string& name, const std::string& value)
{
    auto v = ParseInt32(value);
    if (!v)
        throw UsageError{"--set " + name + ": \"" + value + "\" is not a whole number"};
    return *v;
}

float ReadFloat(const std::string& name, const std::string& value)
{
    auto v = ParseDouble(value);
    if (!v)
        throw UsageError{"--set " + name + ": \"" + value + "\" is not a number"};
    return static_cast<float>(*v);
}

bool ApplyLayerSet(CAParam& param, const std::string& name, const std::string& value)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string key = name.substr(0, dot);
    const std::string member = name.substr(dot + 1);
    const auto* it = std::find_if(std::begin(kLayerKeys), std::end(kLayerKeys),
                                  [&](const char* k) { return key == k; });
    if (it == std::end(kLayerKeys))
        return false;
    const int n = static_cast<int>(it - std::begin(kLayerKeys));
    CLayer& layer = param.m_layers[n];
    if (member == "depth") {
        layer.m_depth = ReadInt(name, value);
        return true;
    }
    if (member == "muR" || member == "epsR" || member == "sigma") {
        const float v = ReadFloat(name, value);
        (member == "muR" ? layer.m_muR : member == "epsR" ? layer.m_epsR : layer.m_sigma) = v;
        FormatLayerTexts(param); // shown as the dialog shows it
        return true;
    }
    if (member == "muText" || member == "epsText" || member == "sigmaText") {
        // A text is taken as typed and read like the dialog reads it.
        const float v = static_cast<float>(ParseLeadingNumber(value));
        if (member == "muText") {
            layer.m_muText = value;
            layer.m_muR = v;
        } else if (member == "epsText") {
            layer.m_epsText = value;
            layer.m_epsR = v;
        } else {
            layer.m_sigmaText = value;
            layer.m_sigma = v;
        }
        return true;
    }
    return false;
}
} // namespace

const char* LayerKey(int n)
{
    return kLayerKeys[n];
}

void ApplySet(CAParam& param, const std::string& assignment)
{
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError{"--set takes NAME=VALUE, not \"" + assignment + "\""};
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);

    if (name == "fileName") {
        param.m_fileName = value;
        return;
    }
    for (const IntField& f : kIntFields) {
        if (name == f.name) {
            param.*f.member = ReadInt(name, value);
            return;
        }
    }
    if (ApplyLayerSet(param, name, value))
        return;
    throw UsageError{"--set: unknown name \"" + name + "\""};
}

CliOptions ParseOptions(int argc, char** argv, const std::vector<std::string>& allowed)
{
    CliOptions o;
    auto takes = [&](const std::string& flag) {
        return std::find(allowed.begin(), allowed.end(), flag) != allowed.end();
    };
    for (int a = 2; a < argc; ++a) {
        std::string arg = argv[a];
        std::string inlineValue;
        bool hasInline = false;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        auto value = [&]() -> std::string {
            if (hasInline)
                return inlineValue;
            if (a + 1 >= argc)
                throw UsageError{arg + " needs a value"};
            return argv[++a];
        };
        if (arg == "--set") {
            o.sets.push_back(value());
        } else if (arg == "--json" && takes(arg) && !hasInline) {
            o.json = true;
        } else if (arg == "--threads" && takes(arg)) {
            const std::string v = value();
            auto n = ParseInt32(v);
            if (!n || *n < 1)
                throw UsageError{"--threads takes a whole number of at least 1, not \"" + v + "\""};
            o.threads = *n;
        } else if (arg == "--out" && takes(arg)) {
            o.out = value();
            if (o.out->empty())
                throw UsageError{"--out needs a file name"};
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (!o.caseFile) {
            o.caseFile = arg;
        } else {
            throw UsageError{"unexpected argument \"" + arg + "\""};
        }
    }
    return o;
}
