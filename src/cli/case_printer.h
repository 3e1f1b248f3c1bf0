#pragma once
// The read-out of a case: every field, inputs and derived values, as
// `name = value` lines or as one JSON object.
#include <string>

class CAParam;

std::string CaseAsText(const CAParam& param, bool gridValid);
std::string CaseAsJson(const CAParam& param, bool gridValid);
