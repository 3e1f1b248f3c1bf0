#pragma once
// Docstrings made from the one table of inputs, so that help() in Python
// says what the command line's help says: what each input is, its unit, its
// range, its default and, for the selectors, what each value means.
#include <string>

struct InputSpec;

// One input: "dipole inclination, degrees; 0 to 90; default 0".
std::string InputDoc(const InputSpec& input);

// A member of every layer ("muR"): what it is, and its range per layer.
std::string LayerMemberDoc(const std::string& member);

// The Case class: how inputs are given, then every input of the case and
// the members of the layers.
std::string CaseClassDoc();
