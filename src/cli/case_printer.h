#pragma once
// The read-out of a case: every field, inputs and derived values, as
// `name = value` lines or as one JSON object.
#include <string>

#include <nlohmann/json.hpp>

class CAParam;

std::string CaseAsText(const CAParam& param, bool gridValid);
std::string CaseAsJson(const CAParam& param, bool gridValid);

// A JSON value as one line of valid UTF-8 (bytes that are not UTF-8 replaced).
std::string JsonText(const nlohmann::ordered_json& value);
