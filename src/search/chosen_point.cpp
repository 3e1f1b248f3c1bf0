// The search from a point chosen in the x-y map: both senses are traced,
// the sense the searcher would walk is kept, and its length and the
// receiver's relative distance reading along it are produced.
#include <cmath>

#include "case/aparam.h"
#include "search/search.h"

namespace {

void HideChosen(PathRecord& chosen, CurveData& distance)
{
    chosen.shown = false;
    // An earlier curve belongs to a path no longer shown.
    distance.shown = false;
}

} // namespace

double CSearch::StrengthAt(Point p) const
{
    CellTriple cell{0, 0, m_ctx.param.m_searchPlaneZ};
    MapToCell(0, cell, p.x, p.y);
    return FieldStrength(cell.i, cell.j, cell.k);
}

bool CSearch::SignalRises(const HalfPath& half) const
{
    double prev = StrengthAt(half.points[0]);
    int q = 1;
    while (q < half.count) {
        const double s = StrengthAt(half.points[q]);
        if (s < prev)
            break;
        prev = s;
        ++q;
        if (q == 4)
            break;
    }
    return q == 4;
}

void CSearch::SearchFromPoint(double x, double y)
{
    PathRecord& chosen = m_out.chosenPath;
    CurveData& curve = m_out.distanceCurve;
    MakeCurrent(0);
    if (!StartInside({x, y}) || !HasData()) {
        HideChosen(chosen, curve);
        return;
    }

    const CellTriple seed{0, 0, m_ctx.param.m_searchPlaneZ};
    int len[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        const TraceStatus st = TraceHalfPath(0, kChosenSlot, d, seed, x, y);
        HalfPath& half = chosen.half[d];
        if (st == TraceStatus::kAtDipole) {
            len[d] = half.count;
        } else if (st == TraceStatus::kDirectionJump) {
            const int r = half.turnIndex;
            if (r == 0) {
                len[d] = half.count;
            } else {
                // A path that turned back and jumped again ends at its
                // strongest point after the turn.
                double best = StrengthAt(half.points[r]);
                int b = r;
                for (int q = r + 1; q < half.count; ++q) {
                    const double s = StrengthAt(half.points[q]);
                    if (s > best) {
                        best = s;
                        b = q;
                    }
                }
                half.count = b - 1;
                len[d] = b - 1;
            }
        } else {
            len[d] = kMaxPathPoints;  // left the map or ran out of room: discarded
        }
        if (len[d] == kMaxPathPoints)
            half.count = 0;
    }
    if (chosen.half[0].count == 0 && chosen.half[1].count == 0) {
        HideChosen(chosen, curve);
        return;
    }

    // The searcher walks the sense in which the signal rises; when both or
    // neither rise, the shorter one (a tie keeps the backward sense).
    const bool f0 = SignalRises(chosen.half[0]);
    const bool f1 = SignalRises(chosen.half[1]);
    int keep;
    if (f0 != f1)
        keep = f0 ? 0 : 1;
    else
        keep = len[0] < len[1] ? 0 : 1;
    chosen.half[1 - keep].count = 0;
    const int w = len[keep];
    const HalfPath& kept = chosen.half[keep];

    m_out.pathLength = m_ctx.layout[0].map.hAxis.extent / (m_ctx.param.m_xCells - 1) * w;
    chosen.shown = true;

    // Distance readings along the kept path, scaled to the largest. A point
    // of zero field strength has no finite reading: it is left out of the
    // scaling, with value and offset 0.
    double vmax = 0;
    int stored = 0;
    for (int q = 0; q < kMaxCurvePoints && q < w; ++q) {
        const double s = StrengthAt(kept.points[q]);
        const double v = s > 0 ? DistanceIndication(s) : 0;
        curve.value[q] = std::isfinite(v) ? v : 0;
        if (curve.value[q] > vmax)
            vmax = curve.value[q];
        stored = q + 1;
    }
    curve.count = stored;
    const double h = m_ctx.layout[1].profile.vAxis.length;
    for (int q = 0; q < stored; ++q)
        curve.offset[q] = vmax > 0 ? static_cast<int>(std::floor(h * curve.value[q] / vmax + 0.5)) : 0;
    curve.shown = true;
}
