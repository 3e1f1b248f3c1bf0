#include "cli/options.h"

#include "case/aparam.h"
#include "cli/input_table.h"
#include "cli/nearest_name.h"

namespace {
constexpr const char* kLayerKeys[kLayerCount] = {"Soil", "Snow0", "Snow1", "Snow2", "Air"};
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
    const InputSpec* input = FindInput(name);
    if (!input)
        throw UsageError{"--set: unknown name \"" + name + "\"" + DidYouMean(name, InputNames())};
    input->set(param, value);
}
