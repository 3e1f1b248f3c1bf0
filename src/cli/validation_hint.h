#pragma once
// Which command-line inputs a validation message is about, so that the
// failure line can say what to change: "0° <= Dipole Inclination <= 90°
// (--set inclination)". The rule's text itself stays as validation wrote it.
#include <string>
#include <vector>

class CAParam;

// The --set names a message of Validate is about (empty when none applies).
// The layer names are read from `param`, as the messages use them.
std::vector<std::string> InputsOfMessage(const std::string& message, const CAParam& param);

// " (--set a)" or " (--set a, b or c)", or empty.
std::string HintOf(const std::vector<std::string>& inputs);

// One note per input that validation moved onto the cell raster, comparing
// the case before and after: "burialDepth 5 → 10 cm: depths are whole cells".
std::vector<std::string> MovedInputNotes(const CAParam& before, const CAParam& after);
