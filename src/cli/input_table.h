#pragma once
// The one table of the case's inputs as the command line names them: the
// --set parser, the help of every command, the completion and the hints of
// validation failures are all generated from it.
#include <functional>
#include <string>
#include <vector>

class CAParam;

struct InputSpec {
    std::string name;                 // --set NAME: the member without m_, or <Layer>.<member>
    std::string what;                 // one short phrase
    std::string unit;                 // "cm", "degrees", "S/m", or empty
    std::string range;                // the allowed values, as validation checks them (empty for selectors)
    std::vector<std::string> values;  // selectors: the meaning of each value, "0 x-y"
    std::function<std::string(const CAParam&)> get;           // the value as text
    std::function<void(CAParam&, const std::string&)> set;    // throws UsageError
};

// Every input, in the order the help lists them.
const std::vector<InputSpec>& Inputs();

// The input called `name`, or nullptr.
const InputSpec* FindInput(const std::string& name);

// Every input's name.
std::vector<std::string> InputNames();

// The help block of the inputs: one entry per input with what it is, its
// unit, default (of the default case), allowed range and selector values.
std::string InputsHelp();
