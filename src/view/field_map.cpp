// The field map's values: the plane's |H|, its range and its colour bar's marks.
#include "view/field_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "view/colour_scale.h"

// A false return leaves out empty, because it is cleared before the checks. On success it has the
// size asked for, even where that exceeds the grid.
bool SamplePlaneMagnitudes(const CAParam& param, const CAData& data, int plane, int hCells, int vCells,
                           PlaneMagnitudes& out)
{
    out = {};
    if (!CellsMatch(param, data) || hCells <= 0 || vCells <= 0)
        return false;
    // The fixed index of the plane, and how (a, b) name a cell in it.
    const int fixed = plane == 0 ? param.m_searchPlaneZ : (plane == 1 ? param.m_dipoleY : param.m_dipoleX);
    const int fixedCells = plane == 0 ? data.m_nz : (plane == 1 ? data.m_ny : data.m_nx);
    const int hLimit = plane == 2 ? data.m_ny : data.m_nx;
    const int vLimit = plane == 0 ? data.m_ny : data.m_nz;
    if (fixed < 0 || fixed >= fixedCells)
        return false;
    out.hCells = hCells;
    out.vCells = vCells;
    // Cells asked for beyond the grid keep this 0, which MagnitudeRange skips and ScaleIndexOf
    // maps to index 0.
    out.value.assign(static_cast<size_t>(hCells) * vCells, 0.0f);
    for (int b = 0; b < vCells && b < vLimit; ++b)
        for (int a = 0; a < hCells && a < hLimit; ++a) {
            const int i = plane == 2 ? fixed : a;
            const int j = plane == 0 ? b : (plane == 1 ? fixed : a);
            const int k = plane == 0 ? fixed : b;
            const FieldCell& c = data.Cell(i, j, k);
            // Squared as doubles, since a component of 1e-25 squares to 1e-50, which a float
            // cannot hold.
            const double hx = c.hx, hy = c.hy, hz = c.hz;
            out.value[static_cast<size_t>(b) * hCells + a] =
                static_cast<float>(std::sqrt(hx * hx + hy * hy + hz * hz));
        }
    return true;
}

FieldMapRange MagnitudeRange(const std::vector<float>& values)
{
    std::vector<float> field;
    field.reserve(values.size());
    // Zeros, negatives, NaN and infinities are dropped here, so both logarithms below are finite.
    for (float v : values)
        if (v > 0 && std::isfinite(v)) field.push_back(v);
    FieldMapRange range;
    if (field.empty()) return range;
    const size_t last = field.size() - 1;
    // With 501 values last is 500, so the ends are the sorted values at 5 and 499. A single value
    // serves as both.
    const size_t lowAt = static_cast<size_t>(0.01 * static_cast<double>(last));
    const size_t highAt = static_cast<size_t>(0.999 * static_cast<double>(last));
    std::nth_element(field.begin(), field.begin() + lowAt, field.end());
    // Copied out now, because the second nth_element may reorder the elements again.
    const float low = field[lowAt];
    std::nth_element(field.begin(), field.begin() + highAt, field.end());
    const float high = field[highAt];
    range.valid = true;
    range.lowLog = std::log10(static_cast<double>(low));
    range.highLog = std::log10(static_cast<double>(high));
    // A uniform plane still gets a scale: one decade around its value.
    if (!(range.highLog > range.lowLog)) {
        // ScaleIndexOf divides by this span, so it must not be zero.
        range.lowLog -= 0.5;
        range.highLog += 0.5;
    }
    return range;
}

int ScaleIndexOf(float value, const FieldMapRange& range)
{
    if (!range.valid || !(value > 0)) return 0;
    const double t = (std::log10(static_cast<double>(value)) - range.lowLog) / (range.highLog - range.lowLog);
    const double index = std::floor(t * kColourScaleSize);
    // The limits are applied to the double, before the cast, as an infinite or huge index would
    // not fit an int. A value at highLog gives t = 1, one past the last index, and is pulled back.
    if (!(index > 0)) return 0;
    return index >= kColourScaleSize ? kColourScaleSize - 1 : static_cast<int>(index);
}

std::vector<double> ColourBarMarks(const FieldMapRange& range)
{
    std::vector<double> marks;
    if (!range.valid) return marks;
    const int first = static_cast<int>(std::ceil(range.lowLog));
    const int last = static_cast<int>(std::floor(range.highLog));
    const int count = last - first + 1;
    // A range of -2.7 to -2.2 gives first -2 and last -3, so count is 0 and the ends are used.
    if (count < 2) return {range.lowLog, range.highLog};
    // This is count / 5 rounded up: for -7 to 0, count is 8 and step 2, which marks -7, -5, -3 and
    // -1.
    const int step = (count + 4) / 5;
    for (int d = first; d <= last; d += step) marks.push_back(d);
    return marks;
}

std::string ColourBarLabel(double logValue)
{
    char text[32];
    // Marks made from whole decades are exact integers, so the equality test holds for them.
    if (logValue == std::floor(logValue))
        std::snprintf(text, sizeof text, "1e%d", static_cast<int>(logValue));
    else
        std::snprintf(text, sizeof text, "%.2e", std::pow(10.0, logValue));
    return text;
}
