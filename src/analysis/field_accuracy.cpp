// The angle error of the computed H against the static dipole field, by ring.
#include "analysis/field_accuracy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/store/adata.h"

namespace {

// A cell 3 columns and 7 rows away gives 7, so cells at equal distance form a square.
int Chebyshev(const CAParam& p, int i, int j)
{
    return std::max(std::abs(i - p.m_dipoleX), std::abs(j - p.m_dipoleY));
}
} // namespace

std::string StaticComparisonRefusal(const CAParam& param)
{
    // Stops at the first layer that spoils the comparison. A layer of depth 0 is not part of the
    // model, so its μr does not matter.
    for (const CLayer& layer : param.m_layers) {
        if (layer.m_depth == 0 || layer.m_muR == 1.0f)
            continue;
        // A long layer name makes snprintf cut the end of the sentence; the text stays terminated.
        char text[200];
        std::snprintf(text, sizeof text,
                      "The static dipole field is the true field only when every layer has μr = 1 "
                      "(%s has μr = %.3f): no accuracy can be stated for this case.",
                      layer.m_name.c_str(), static_cast<double>(layer.m_muR));
        return text;
    }
    return {};
}

// The result has unit length: callers use only its direction, as the angle does not depend on the
// strength.
Vec3 DipoleMoment(const CAParam& param)
{
    // The source is sin(ω·n·dt); runs are far shorter than half a period,
    // but the sign is taken from the last step all the same.
    const float dt = param.m_cellSize / kTwoC0;
    // Steps count from 0, so the last one is m_stepCount - 1. A case without steps gives t = 0,
    // whose zero sine counts as positive.
    const float t = static_cast<float>(std::max(param.m_stepCount - 1, 0)) * dt;
    const double s = std::sin(kOmega * static_cast<double>(t));
    const double sign = s < 0 ? -1.0 : 1.0;
    return {sign * std::cos(param.m_inclinationRad), 0.0, sign * std::sin(param.m_inclinationRad)};
}

Vec3 CellCentreH(const CAData& data, int i, int j, int k, GridOffset o)
{
    i += o.i;
    j += o.j;
    k += o.k;
    const FieldCell& c = data.Cell(i, j, k);
    // Each component is averaged along its own axis only, between this node and the next, which is
    // why the grid must reach one node past the cell.
    return {static_cast<double>(c.hx + data.Cell(i + 1, j, k).hx) * 0.5,
            static_cast<double>(c.hy + data.Cell(i, j + 1, k).hy) * 0.5,
            static_cast<double>(c.hz + data.Cell(i, j, k + 1).hz) * 0.5};
}

// The offset shifts only the grid lookup; r stays in the case's own cells, as the dipole's
// position does. Measuring r in cells instead of metres scales the static field without turning
// it. In the dipole's own cell r is zero, and so is the returned angle.
double CellAngleError(const CAParam& param, const CAData& data, int i, int j, int k, GridOffset offset)
{
    // Both the cell's centre and the dipole (the centre of its cell) lie at
    // half-integer positions: the offset between them is whole cells.
    const Vec3 r{static_cast<double>(i - param.m_dipoleX), static_cast<double>(j - param.m_dipoleY),
                 static_cast<double>(k - param.m_dipoleZ)};
    return AngleDegrees(CellCentreH(data, i, j, k, offset), StaticDipoleField(DipoleMoment(param), r));
}

std::vector<RingAccuracy> MeasureFieldAccuracy(const CAParam& param, const CAData& data,
                                               std::span<const AccuracyRing> rings, GridOffset offset)
{
    std::vector<std::vector<double>> angles(rings.size());
    const int k = param.m_searchPlaneZ;
    for (int i = 0; i < param.m_xCells; ++i)
        for (int j = 0; j < param.m_yCells; ++j) {
            const int d = Chebyshev(param, i, j);
            for (size_t r = 0; r < rings.size(); ++r) {
                const bool last = r + 1 == rings.size();
                // Rings are half open, so with the standard list d = 20 falls in {20, 40} and not
                // in {10, 20}, while d = 100 still counts in the last ring. Cells nearer than 10
                // belong to no ring. Should rings overlap, the first match takes the cell.
                if (d >= rings[r].inner && (d < rings[r].outer || (last && d == rings[r].outer))) {
                    angles[r].push_back(CellAngleError(param, data, i, j, k, offset));
                    break;
                }
            }
        }
    std::vector<RingAccuracy> out;
    for (size_t r = 0; r < rings.size(); ++r) {
        RingAccuracy a;
        a.ring = rings[r];
        a.cells = static_cast<int>(angles[r].size());
        a.median = Quantile(angles[r], 0.5);
        a.p90 = Quantile(angles[r], 0.9);
        // The largest value is at the back only because Quantile has sorted the list; this must
        // stay after those calls.
        a.max = angles[r].empty() ? 0 : angles[r].back();
        out.push_back(a);
    }
    return out;
}

// For 1, 2, 3, 4 and q = 0.9 the position is 2.7, which gives 3 + 0.7 * 1 = 3.7. The empty case
// must leave first, since size() - 1 would wrap around.
double Quantile(std::vector<double>& values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double pos = q * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    // At q = 1 there is no higher rank, so the last value is paired with itself.
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (pos - static_cast<double>(lo));
}
