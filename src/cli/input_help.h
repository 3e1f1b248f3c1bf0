#pragma once
// The help block of the case's inputs, generated from the table of inputs
// (case/input_table.h).
#include <string>

// One entry per input with what it is, its unit, default (of the default
// case), allowed range and selector values.
std::string InputsHelp();
