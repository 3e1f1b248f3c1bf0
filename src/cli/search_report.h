#pragma once
// The search's results as the `search` command reports them:
// the shown path records of the planes asked for, the no-paths flags and
// the path from a chosen point with its distance curve.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/geometry.h"

class CAParam;
class CSearchSimulation;
struct HalfPath;

// The planes named by --plane: "xy", "xz", "yz" or "all" (all three, in
// order). Throws UsageError for anything else.
std::vector<int> ParsePlaneChoice(const std::string& text);
// A view pixel "X,Y" (decimal integers). Throws UsageError.
Point ParseViewPixel(const std::string& text);

// One half-path: direction, endStatus (numeric), turnIndex, count and the
// first count points as [x, y] pairs.
nlohmann::ordered_json HalfPathJson(const HalfPath& half);

// {"planes": [...], "chosen": {...}}; "chosen" only when withChosen.
// `param` is the case searched (its no-paths flags).
nlohmann::ordered_json SearchResultJson(const CSearchSimulation& search, const CAParam& param,
                                        const std::vector<int>& planes, bool withChosen);

// A few lines for people: per plane the paths and how their halves ended,
// then the chosen path, its length and the distance curve's extent.
std::string SearchResultText(const CSearchSimulation& search, const CAParam& param,
                             const std::vector<int>& planes, bool withChosen);
