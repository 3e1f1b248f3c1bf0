/*
 * Reads the planes and the start pixel of a search from their option texts, and reports a finished
 * search as JSON or as lines of text. Both reports walk the requested planes in the order given
 * and visit the kPathSlots records of each, reporting only those marked as shown. The path from a
 * chosen point is added on request. The search and the case are only read, so the search must have
 * run before.
 */
#include "cli/search_report.h"

#include <charconv>
#include <cstdio>

#include "case/aparam.h"
#include "cli/options.h"
#include "geometry/path_record.h"
#include "search/search_simulation.h"

namespace {

// Indexed by plane number, so the order must match the values of kPlaneXY, kPlaneXZ and kPlaneYZ.
const char* const kPlaneNames[] = {"x-y", "x-z", "y-z"};

// Only the x-y and y-z planes have a flag in the case; for x-z the answer is always false.
bool NoPaths(const CAParam& param, int plane)
{
    if (plane == kPlaneXY)
        return param.m_noSearchXY;
    if (plane == kPlaneYZ)
        return param.m_noSearchYZ;
    return false;
}

nlohmann::ordered_json HalvesJson(const PathRecord& r)
{
    // The order carries meaning: the first half is the forward one and the second the backward
    // one, as SearchResultText labels them.
    return nlohmann::ordered_json::array({HalfPathJson(r.half[0]), HalfPathJson(r.half[1])});
}

std::string Format(const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string HalfText(const HalfPath& h)
{
    std::string t = std::to_string(h.count) + " points, " + TraceStatusName(h.endStatus);
    // Index 0 stands for a half that did not turn, so nothing is said about it.
    if (h.turnIndex != 0)
        t += ", turned at point " + std::to_string(h.turnIndex);
    return t;
}

} // namespace

std::vector<int> ParsePlaneChoice(const std::string& text)
{
    if (text == "xy")
        return {kPlaneXY};
    if (text == "xz")
        return {kPlaneXZ};
    if (text == "yz")
        return {kPlaneYZ};
    if (text == "all")
        return {kPlaneXY, kPlaneXZ, kPlaneYZ};
    throw UsageError{"--plane takes xy, xz, yz or all, not \"" + text + "\""};
}

Point ParseViewPixel(const std::string& text)
{
    // Splits at the first comma. In "1,2,3" the second part is then "2,3", which does not read as
    // one number and is refused.
    const size_t comma = text.find(',');
    Point p;
    auto readInt = [](const std::string& s, int32_t& v) {
        const char* end = s.data() + s.size();
        const char* begin = s.data();
        // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over
        // here.
        if (begin != end && *begin == '+')
            ++begin;
        auto r = std::from_chars(begin, end, v);
        // The number must use up the whole text: "12a" and "12 " fail, as does an empty part. A
        // value outside 32 bits fails through r.ec.
        return !s.empty() && r.ec == std::errc() && r.ptr == end;
    };
    if (comma == std::string::npos || !readInt(text.substr(0, comma), p.x) ||
        !readInt(text.substr(comma + 1), p.y))
        throw UsageError{"--from takes a view pixel X,Y (two whole numbers), not \"" + text + "\""};
    return p;
}

nlohmann::ordered_json HalfPathJson(const HalfPath& half)
{
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    // Keeps the loop inside the fixed points array whatever the count says. The "count" member
    // below still reports the stored value, so it can differ from the number of points listed.
    const int n = half.count < 0 ? 0 : (half.count > kMaxPathPoints ? kMaxPathPoints : half.count);
    for (int q = 0; q < n; ++q)
        points.push_back({half.points[q].x, half.points[q].y});
    return {{"direction", half.direction},
            {"endStatus", static_cast<int>(half.endStatus)},
            {"turnIndex", half.turnIndex},
            {"count", half.count},
            {"points", std::move(points)}};
}

nlohmann::ordered_json SearchResultJson(const CSearchSimulation& search, const CAParam& param,
                                        const std::vector<int>& planes, bool withChosen)
{
    nlohmann::ordered_json out;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int plane : planes) {
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (int slot = 0; slot < kPathSlots; ++slot) {
            const PathRecord& r = search.Path(plane, slot);
            // Slots without a shown path are left out, which is why each entry carries its slot
            // number: its position in the array does not tell it.
            if (r.shown)
                paths.push_back({{"slot", slot}, {"halves", HalvesJson(r)}});
        }
        list.push_back({{"plane", plane}, {"noPaths", NoPaths(param, plane)}, {"paths", std::move(paths)}});
    }
    out["planes"] = std::move(list);
    if (withChosen) {
        const CurveData& d = search.m_distanceCurve;
        // A hidden curve holds nothing of this search.
        const int n = d.shown ? d.count : 0;
        // The two arrays run in parallel: entry q of "values" belongs to entry q of "offsets".
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        nlohmann::ordered_json offsets = nlohmann::ordered_json::array();
        for (int q = 0; q < n; ++q) {
            values.push_back(d.value[q]);
            offsets.push_back(d.offset[q]);
        }
        // The object is written even when no path was found. "shown" is then false and the length
        // is set to 0, so a reader never takes a leftover m_pathLength for a result.
        out["chosen"] = {{"shown", search.m_chosenPath.shown},
                         {"halves", HalvesJson(search.m_chosenPath)},
                         {"pathLength", search.m_chosenPath.shown ? search.m_pathLength : 0.0},
                         {"distance", {{"count", n}, {"values", std::move(values)}, {"offsets", std::move(offsets)}}}};
    }
    return out;
}

std::string SearchResultText(const CSearchSimulation& search, const CAParam& param,
                             const std::vector<int>& planes, bool withChosen)
{
    std::string t;
    for (int plane : planes) {
        int shown = 0;
        // Counts the paths in a pass of its own, since the heading with the number comes before
        // the lines of the slots. Each shown flag adds 0 or 1.
        for (int slot = 0; slot < kPathSlots; ++slot)
            shown += search.Path(plane, slot).shown;
        t += std::string(kPlaneNames[plane]) + " plane: ";
        // A plane flagged as having no paths gets this one line and its slots are not listed,
        // which tells it from a searched plane with "0 paths".
        if (NoPaths(param, plane)) {
            t += "no search paths\n";
            continue;
        }
        t += std::to_string(shown) + (shown == 1 ? " path\n" : " paths\n");
        for (int slot = 0; slot < kPathSlots; ++slot) {
            const PathRecord& r = search.Path(plane, slot);
            if (r.shown)
                t += "  slot " + std::to_string(slot) + ": forward " + HalfText(r.half[0]) +
                     "; backward " + HalfText(r.half[1]) + "\n";
        }
    }
    if (withChosen) {
        const PathRecord& c = search.m_chosenPath;
        t += "chosen point (" + std::to_string(search.m_startPoint.x) + ", " +
             std::to_string(search.m_startPoint.y) + "): ";
        if (!c.shown) {
            t += "no sense leads to the dipole, nothing shown\n";
        } else {
            // A chosen path is reported by one half only. The forward half is taken if it has
            // points, otherwise the backward one.
            const int kept = c.half[0].count > 0 ? 0 : 1;
            t += std::string(kept == 0 ? "forward" : "backward") + " sense, " +
                 HalfText(c.half[kept]) + ", " + Format("%.2f", search.m_pathLength) + " m; " +
                 std::to_string(search.m_distanceCurve.count) + " distance values\n";
        }
    }
    return t;
}
