/*
 * Applies one NAME=VALUE to a case through the table's setter, and turns a bad form, an unknown
 * name or a refused value into a UsageError.
 */
#include "cli/options.h"

#include "case/aparam.h"
#include "case/input_table.h"
#include "cli/nearest_name.h"

void ApplySet(CAParam& param, const std::string& assignment)
{
    // Only the first = splits, so "fileName=a=b" gives the value "a=b". An empty value is passed
    // on to the setter.
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError{"--set takes NAME=VALUE, not \"" + assignment + "\""};
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    const InputSpec* input = FindInput(name);
    if (!input)
        throw UsageError{"--set: unknown name \"" + name + "\"" + DidYouMean(name, InputNames())};
    if (!input->set(param, value))
        throw UsageError{"--set " + name + ": \"" + value + "\" is not " +
                         (input->Kind() == InputKind::kWhole ? "a whole number" : "a number")};
}
