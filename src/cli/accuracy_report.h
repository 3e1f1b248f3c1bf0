#pragma once
// The read-out of the accuracy command: the angle error of the computed H
// against the static dipole field, by ring in the search plane, as lines of
// text or as one JSON object.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/field_accuracy.h"

class CAParam;

// Lines of text: the case's field-accuracy choice and steps, the plane, a
// row per ring (a ring beyond the map says so) and why the comparison holds.
std::string AccuracyText(const CAParam& param, const std::vector<RingAccuracy>& rings);

// {"fieldAccuracy", "stepCount", "searchPlaneZ", "rings": [{"inner", "outer",
// "cells", "median", "p90"}]}, the angles in degrees (null for a ring
// beyond the map).
nlohmann::ordered_json AccuracyJson(const CAParam& param, const std::vector<RingAccuracy>& rings);
