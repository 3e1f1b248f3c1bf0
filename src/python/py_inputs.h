#pragma once
// The case's inputs from Python: names as --set takes them (layer inputs as
// "Snow0.muR" or "Snow0_muR"), values as Python numbers and texts, and the
// validation that turns a failed rule into ValidationError and each input
// moved onto whole cells into a MovedInputWarning.
#include <string>

#include <pybind11/pybind11.h>

class CAParam;
struct InputSpec;

// The input called `name` ("Snow0_muR" read as "Snow0.muR"); raises
// AttributeError (or KeyError with `asKey`) naming the nearest known input.
const InputSpec& InputNamed(const std::string& name, bool asKey = false);

// The value of an input as a Python int, float or str.
pybind11::object InputValue(const InputSpec& input, const CAParam& param);

// Sets an input from a Python value: an int for whole numbers (or a float
// with no fraction), an int or float for numbers, a str for texts; a str is
// also taken as the command line would take it. Raises TypeError or
// ValueError with the command line's words, leaving `param` unchanged.
void SetInput(const InputSpec& input, CAParam& param, const pybind11::handle& value);

// The text of a Python value for an input, as --set would be given it
// (the rules of SetInput); raises TypeError for a value of no kind it takes.
std::string InputText(const InputSpec& input, const pybind11::handle& value);

// The case `entered`, validated as the command line validates it (the
// processors detected, the layer texts formatted). Raises ValidationError
// with the failing rule's text and the inputs it names; warns once per
// input moved onto whole cells, `stacklevel` frames up.
CAParam ValidatedCase(const CAParam& entered, int stacklevel = 1);

// Registers ValidationError and MovedInputWarning in the module.
void BindInputErrors(pybind11::module_& m);
