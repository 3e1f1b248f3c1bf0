// Search paths: the searcher walks one cell per step in the direction the
// receiver shows, in both senses from a start point, until the dipole, the
// map's edge, a jump of the direction or the end of the record's room.
#include <climits>
#include <cmath>

#include "case/aparam.h"
#include "geometry/wnd_par.h"
#include "search/search.h"
#include "search/search_constants.h"

using namespace search;

namespace {

// floor(v + 0.5) as a pixel, kept inside the int range.
int RoundPixel(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r > INT_MIN))
        return INT_MIN;
    if (r > INT_MAX)
        return INT_MAX;
    return static_cast<int>(r);
}

} // namespace

HalfPath& CSearch::Target(int plane, int slot, int direction)
{
    if (slot == kChosenSlot)
        return m_out.chosenPath.half[direction];
    return m_out.paths[plane][slot].half[direction];
}

TraceStatus CSearch::TraceHalfPath(int plane, int slot, int direction, CellTriple seed, double x,
                                   double y)
{
    if (plane < 0 || plane >= kPlaneCount || slot < 0 || slot > kChosenSlot || direction < 0 ||
        direction > 1)
        return TraceStatus::kOutside;
    HalfPath& half = Target(plane, slot, direction);
    const CAParam& param = m_ctx.param;
    const bool chosen = slot == kChosenSlot;

    double s = static_cast<double>(m_ctx.par.mapWidth) / param.m_xCells;  // one cell
    if (direction == 1)
        s = -s;
    half.points[0] = {RoundPixel(x), RoundPixel(y)};
    int n = 1;
    double aPrev = 0;
    int turns = 0;
    int turnIndex = 0;
    CellTriple cell = seed;

    TraceStatus status = TraceStatus::kInside;
    for (;;) {
        status = MapToCell(plane, cell, x, y);
        if (status == TraceStatus::kOutside || status == TraceStatus::kAtDipole)
            break;

        double a = FieldAngle(plane, cell, x, y);
        if (plane != 0) {
            // The side planes compare the directions' absolute values, so
            // that +170 to -170 degrees is no jump.
            if (n > 1 && std::abs(std::abs(a) - std::abs(aPrev)) > kSideJump) {
                status = TraceStatus::kDirectionJump;
                break;
            }
            aPrev = a;
        } else {
            if (n > 1) {
                double d = std::abs(a - aPrev);
                if (d >= kTwoPi)
                    d = d - kTwoPi;
                if (d > kPi)
                    d = kTwoPi - d;
                if (d > kThirdPi) {
                    // The direction jumped: turn back once, or end.
                    bool turn = false;
                    if (chosen) {
                        if (turns < 1) {
                            a = -kPi;
                            turn = true;
                        }
                    } else if (direction == 0 && turns < 1) {
                        if (param.m_inclination > 80) {
                            turn = true;
                        } else if (std::abs(aPrev) < kThirdPi) {
                            a = -kPi;
                            turn = true;
                        }
                    }
                    if (!turn) {
                        status = TraceStatus::kDirectionJump;
                        break;
                    }
                    ++turns;
                    s = -s;
                    turnIndex = n;
                }
            }
            aPrev = a;
        }

        x = x + std::cos(a) * s;
        y = y - std::sin(a) * s;
        half.points[n] = {RoundPixel(x), RoundPixel(y)};
        ++n;
        if (n >= kMaxPathPoints) {
            status = TraceStatus::kStepLimit;
            break;
        }
    }

    // Ended inside the map: the current point, written last, is not drawn.
    // At the step limit every point is.
    half.plane = plane;
    half.slot = slot;
    half.direction = direction;
    half.turnIndex = plane == 0 ? turnIndex : 0;
    half.count = status == TraceStatus::kStepLimit ? kMaxPathPoints : n - 1;
    half.endStatus = status;
    return status;
}

PathStatus CSearch::TracePath(int plane, int slot, CellTriple seed, double x, double y)
{
    const MapFrame* map = m_ctx.curMap;
    if (!map || plane < 0 || plane >= kPlaneCount || slot < 0 || slot >= kPathSlots)
        return {};
    const Point start{RoundPixel(x), RoundPixel(y)};
    if (!map->rect.Contains(start))
        return {TraceStatus::kOutside, TraceStatus::kOutside};
    PathStatus st;
    st.forward = TraceHalfPath(plane, slot, 0, seed, x, y);
    st.backward = TraceHalfPath(plane, slot, 1, seed, x, y);
    m_out.paths[plane][slot].shown = true;
    return st;
}
