/*
 * Renders the ring statistics as an aligned text table or as a JSON object, with the case's
 * accuracy choice, step count and search plane in front. Both forms take a ring with zero cells as
 * having no angles, so its median and p90 are never shown as numbers. Neither changes the case or
 * the rings.
 */
#include "cli/accuracy_report.h"

#include <cstdio>

#include "case/aparam.h"
#include "case/input_rules.h"

namespace {
std::string Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Text already wider than the column is returned whole, not cut.
std::string Padded(const std::string& text, size_t width, bool right)
{
    // The en dash of a ring's span is three bytes and one column.
    size_t columns = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted: "1–3" is five bytes but three columns,
    // so width 9 adds six blanks.
    for (unsigned char c : text)
        columns += (c & 0xC0) != 0x80;
    const std::string pad(columns < width ? width - columns : 0, ' ');
    return right ? pad + text : text + pad;
}

const char* AccuracyWord(int32_t choice)
{
    // The range test must come first, since the choice indexes the table.
    return choice >= 0 && choice <= kMaxFieldAccuracy ? kFieldAccuracyMeanings[choice] : "unknown";
}

// Null keeps an empty ring from reading as a perfect 0 degrees.
nlohmann::ordered_json Degrees(const RingAccuracy& r, double value)
{
    return r.cells > 0 ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}
} // namespace

std::string AccuracyText(const CAParam& p, const std::vector<RingAccuracy>& rings)
{
    std::string s = "field accuracy  " + std::string(AccuracyWord(p.m_fieldAccuracy)) + "\n";
    s += "steps           " + std::to_string(p.m_stepCount) + "\n";
    s += "search plane    z = " + std::to_string(p.m_searchPlaneZ) + " (the dipole at z = " +
         std::to_string(p.m_dipoleZ) + ")\n";
    s += "Angle between the computed H and the static dipole field, degrees, by square\n"
         "ring of cells around the dipole's column:\n";
    // The widths 9, 7, 9, 9 must match those of the rows below.
    s += "  " + Padded("ring", 9, false) + Padded("cells", 7, true) + Padded("median", 9, true) +
         Padded("p90", 9, true) + "\n";
    for (const RingAccuracy& r : rings) {
        const std::string span = std::to_string(r.ring.inner) + "\xE2\x80\x93" + std::to_string(r.ring.outer);
        s += "  " + Padded(span, 9, false) + Padded(std::to_string(r.cells), 7, true);
        if (r.cells > 0)
            s += Padded(Format("%.2f", r.median), 9, true) + Padded(Format("%.2f", r.p90), 9, true) + "\n";
        else
            s += "  beyond the map\n";
    }
    s += "The static field of the dipole's present moment is the true field here: every\n"
         "layer has \xCE\xBCr = 1, and at 457 kHz the whole model is quasi-static.\n";
    return s;
}

nlohmann::ordered_json AccuracyJson(const CAParam& p, const std::vector<RingAccuracy>& rings)
{
    // Created as an array explicitly, so that no rings gives [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RingAccuracy& r : rings)
        list.push_back({{"inner", r.ring.inner},
                        {"outer", r.ring.outer},
                        {"cells", r.cells},
                        {"median", Degrees(r, r.median)},
                        {"p90", Degrees(r, r.p90)}});
    // A list made only of pairs that start with a string becomes an object, and ordered_json keeps
    // the keys in this order.
    return {{"fieldAccuracy", p.m_fieldAccuracy},
            {"stepCount", p.m_stepCount},
            {"searchPlaneZ", p.m_searchPlaneZ},
            {"rings", list}};
}
