// The families of search paths that fill each plane: series of starts one
// tick apart on a line through the dipole, mirror partners in the side
// planes, and fans of starts on the ring around the dipole beyond the angle
// at which an outer series path enters the ring.
#include <cmath>

#include "case/aparam.h"
#include "geometry/wnd_par.h"
#include "search/search.h"
#include "search/search_constants.h"

using namespace search;

namespace {

bool Reached(TraceStatus s)
{
    return s == TraceStatus::kAtDipole;
}

// Angle of q seen from c on the map, counted towards the top of the map.
double MapAngle(PointF c, PointF q)
{
    return std::atan2(c.y - q.y, q.x - c.x);
}

double Positive(double a)
{
    return a < 0 ? a + kTwoPi : a;
}

} // namespace

// What one call of TraceFieldLines works with.
struct CSearch::Family {
    int plane = 0;
    PointF c;           // the dipole's map position
    double radius = 0;  // the start ring's radius
    double tick = 0;    // one tick interval of the horizontal axis
    CellTriple seed;
    bool used[kPathSlots] = {};

    PointF Ring(double phi) const { return {c.x + radius * std::cos(phi), c.y - radius * std::sin(phi)}; }
};

void CSearch::MakeCurrent(int plane)
{
    m_ctx.curMap = &m_ctx.layout[plane].map;
    m_ctx.curProfile = &m_ctx.layout[plane].profile;
}

bool CSearch::StartInside(PointF p) const
{
    const Rect& r = m_ctx.curMap->rect;
    const double x = std::floor(p.x + 0.5);
    const double y = std::floor(p.y + 0.5);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

PathStatus CSearch::TraceAt(Family& f, int slot, PointF start)
{
    return TracePath(f.plane, slot, f.seed, start.x, start.y);
}

void CSearch::TraceFieldLines(int plane)
{
    if (plane < 0 || plane >= kPlaneCount)
        return;
    for (PathRecord& rec : m_out.paths[plane])
        rec.shown = false;
    MakeCurrent(plane);
    if (!HasData())
        return;

    const CAParam& p = m_ctx.param;
    const MapFrame& map = *m_ctx.curMap;
    Family f;
    f.plane = plane;
    f.c = map.sourceF;
    f.radius = map.ringRadius;
    f.tick = map.hAxis.length / 10.0;
    f.seed = {p.m_dipoleX, p.m_dipoleY, plane == 0 ? p.m_searchPlaneZ : p.m_dipoleZ};
    switch (plane) {
    case 0:
        TraceXY(f);
        break;
    case 1:
        TraceXZ(f);
        break;
    default:
        TraceYZ(f);
        break;
    }
}

bool CSearch::FindCircleCrossing(const HalfPath& half, PointF c, double radius, PointF& crossing) const
{
    const double tol = 1.5 * m_ctx.par.mapWidth / m_ctx.param.m_xCells;
    int limit = half.turnIndex != 0 ? half.turnIndex : half.count;
    if (limit > kMaxPathPoints)
        limit = kMaxPathPoints;
    if (limit <= 4)
        return false;
    double best = 1000000;
    double prev = 0;
    for (int q = 4; q < limit; ++q) {
        const double dx = half.points[q].x - c.x;
        const double dy = half.points[q].y - c.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Entering from outside: the point before lay beyond the ring.
        if (prev > radius && std::abs(d - radius) < best) {
            best = std::abs(d - radius);
            crossing = {static_cast<double>(half.points[q].x), static_cast<double>(half.points[q].y)};
        }
        prev = d;
    }
    return best <= tol;
}

bool CSearch::MirrorStart(int plane, const HalfPath& half, PointF c, double radius, PointF& start) const
{
    PointF q;
    if (plane == 0 || !FindCircleCrossing(half, c, radius, q))
        return false;
    if (plane == 2) {
        // Across the horizontal line through the dipole.
        start = {q.x, 2 * c.y - q.y};
        return true;
    }
    // Across the line through the dipole perpendicular to its axis.
    const double dx = q.x - c.x;
    const double dy = q.y - c.y;
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double alpha = MapAngle(c, q);
    const double beta = kPi + 2 * m_ctx.param.m_inclinationRad - alpha;
    start = {c.x + rho * std::cos(beta), c.y - rho * std::sin(beta)};
    return true;
}

bool CSearch::TangentTest(CellTriple seed, PointF p, PointF c) const
{
    double phi = MapAngle(c, p) + kHalfPi;  // the ring's tangent at p
    if (phi < 0)
        phi = phi + kTwoPi;
    if (MapToCell(0, seed, p.x, p.y) == TraceStatus::kOutside)
        return false;
    double alpha = FieldAngle(0, seed, p.x, p.y);
    if (alpha < 0)
        alpha = alpha + kTwoPi;
    if (std::abs(phi - alpha) >= kHalfPi) {
        phi = phi + kPi;
        if (phi >= kTwoPi)
            phi = phi - kTwoPi;
    }
    double d = std::abs(phi - alpha);
    if (d > kPi)
        d = d - kPi;
    return d < 0.02 || d > 0.35;
}

// The half of a series line that gets a mirror partner: the one that reached
// the dipole while the other sense left the map.
const HalfPath* CSearch::MirrorCandidate(const Family& f, int slot, PathStatus st) const
{
    const PathRecord& rec = m_out.paths[f.plane][slot];
    if (st.forward == TraceStatus::kAtDipole && st.backward == TraceStatus::kOutside)
        return &rec.half[0];
    if (st.forward == TraceStatus::kOutside && st.backward == TraceStatus::kAtDipole)
        return &rec.half[1];
    return nullptr;
}

void CSearch::TraceMirror(Family& f, int slot, PathStatus st, int mirrorSlot)
{
    const HalfPath* half = MirrorCandidate(f, slot, st);
    PointF start;
    if (half && MirrorStart(f.plane, *half, f.c, f.radius, start))
        TraceAt(f, mirrorSlot, start);
}

bool CSearch::ReferenceCrossing(const Family& f, int n, int firstSlot, PointF& crossing) const
{
    const int last = n - 1;
    if (last <= 0)
        return false;
    const auto& recs = m_out.paths[f.plane];
    const HalfPath* half = nullptr;
    for (int q = last; q >= 1 && !half; --q) {
        const PathRecord& rec = recs[firstSlot + q];
        if (Reached(rec.half[0].endStatus))
            half = &rec.half[0];
        else if (Reached(rec.half[1].endStatus))
            half = &rec.half[1];
    }
    if (!half)
        half = &recs[firstSlot + 1].half[1];
    return FindCircleCrossing(*half, f.c, f.radius, crossing);
}

// y-z plane: series to the right and to the left of the dipole on the
// horizontal line through it, each followed by its fan on that side.
void CSearch::TraceYZ(Family& f)
{
    CAParam& p = m_ctx.param;
    if (p.m_inclination == 0) {
        p.m_noSearchYZ = true;  // the field has no y-z component to follow
        return;
    }
    p.m_noSearchYZ = false;

    // Right series, at most 8 lines; mirrors go to slots 31 .. 25. The first
    // line has no mirror slot.
    int n = 0;
    PointF start{f.c.x + f.tick, f.c.y};
    while (StartInside(start)) {
        const PathStatus st = TraceAt(f, n, start);
        if (n != 0)
            TraceMirror(f, n, st, kPathSlots - n);
        f.used[n] = true;
        if (n != 0)
            f.used[kPathSlots - n] = true;
        if (n == 7)
            break;
        ++n;
        start = {f.c.x + (n + 1) * f.tick, f.c.y};
    }
    PointF cross;
    if (ReferenceCrossing(f, n, 0, cross)) {
        const double a0 = std::abs(MapAngle(f.c, cross)) + kPiOver32;
        for (int step = 0; step < 16; ++step) {
            const int idx = (24 + step) % kPathSlots;  // 24 .. 31, 0 .. 7
            const double ang = SlotAngle(idx);
            if (!f.used[idx] && a0 < ang && ang < kTwoPi - a0) {
                TraceAt(f, idx, f.Ring(ang));
                f.used[idx] = true;
            }
        }
    }

    // Left series, at most 7 lines; mirrors go to slots 15 .. 10. The first
    // line keeps its own slot 16.
    n = 0;
    start = {f.c.x - f.tick, f.c.y};
    while (StartInside(start)) {
        const PathStatus st = TraceAt(f, 16 + n, start);
        if (n != 0)
            TraceMirror(f, 16 + n, st, 16 - n);
        f.used[16 + n] = true;
        f.used[16 - n] = true;
        ++n;
        if (n == 7)
            break;
        start = {f.c.x - (n + 1) * f.tick, f.c.y};
    }
    if (!ReferenceCrossing(f, n, 16, cross))
        return;
    const double a0 = std::abs(MapAngle(f.c, cross)) - kPiOver32;
    for (int idx = 8; idx <= 23; ++idx) {
        const double ang = SlotAngle(idx);
        if (!f.used[idx] && (ang < a0 || ang > kTwoPi - a0))
            TraceAt(f, idx, f.Ring(ang));
    }
}

// x-z plane: series above and below the dipole on the line through it
// perpendicular to its axis, each followed by its fan, with ring angles
// counted from the dipole's axis.
void CSearch::TraceXZ(Family& f)
{
    const MapFrame& map = *m_ctx.curMap;
    const double theta = m_ctx.param.m_inclinationRad;
    const double phiD = std::atan2(map.height, map.width);
    const double length = kHalfPi - phiD > theta ? std::floor(map.vAxis.length / std::cos(theta) + 0.5)
                                                 : static_cast<double>(map.hAxis.length);
    const double s = length / 10;
    auto seriesStart = [&](int n, double angle) {
        return PointF{f.c.x + (n + 1) * s * std::cos(angle), f.c.y - (n + 1) * s * std::sin(angle)};
    };
    auto fanStart = [&](int idx) { return f.Ring(SlotAngle(idx) + theta); };

    // Upper series, at most 8 lines; mirrors go to slots 7 .. 1. The first
    // line keeps its own slot 8.
    const double up = kHalfPi + theta;
    int n = 0;
    PointF start = seriesStart(n, up);
    while (StartInside(start)) {
        const PathStatus st = TraceAt(f, 8 + n, start);
        if (n != 0)
            TraceMirror(f, 8 + n, st, 8 - n);
        f.used[8 + n] = true;
        f.used[8 - n] = true;
        if (n == 7)
            break;
        ++n;
        start = seriesStart(n, up);
    }
    PointF cross;
    if (ReferenceCrossing(f, n, 8, cross)) {
        double a0 = Positive(MapAngle(f.c, cross));
        a0 = Positive(a0 - theta);
        if (a0 > kHalfPi)
            a0 = kPi - a0;
        a0 = a0 - kPiOver32;
        for (int idx = 0; idx <= 15; ++idx) {
            const double ang = SlotAngle(idx);
            if (f.used[idx] || !(ang < a0 || ang > kPi - a0))
                continue;
            const PathStatus st = TraceAt(f, idx, fanStart(idx));
            if (Reached(st.forward) && Reached(st.backward)) {
                f.used[idx] = true;
                f.used[16 - idx] = true;
            }
        }
    }

    // Lower series, at most 7 lines; mirrors go to slots 23 .. 18. The first
    // line keeps its own slot 24.
    const double down = theta - kHalfPi;
    n = 0;
    start = seriesStart(n, down);
    while (StartInside(start)) {
        const PathStatus st = TraceAt(f, 24 + n, start);
        if (n != 0)
            TraceMirror(f, 24 + n, st, 24 - n);
        f.used[24 + n] = true;
        f.used[24 - n] = true;
        ++n;
        if (n == 7)
            break;
        start = seriesStart(n, down);
    }
    if (!ReferenceCrossing(f, n, 24, cross))
        return;
    double a0 = Positive(MapAngle(f.c, cross));
    a0 = Positive(a0 - theta);
    a0 = a0 - kPi;
    if (a0 > kHalfPi)
        a0 = kPi - a0;
    a0 = a0 - kPiOver32;
    for (int idx = 16; idx <= 31; ++idx) {
        const double ang = SlotAngle(idx);
        if (f.used[idx] || !(ang < a0 + kPi || ang > kTwoPi - a0))
            continue;
        const PathStatus st = TraceAt(f, idx, fanStart(idx));
        if (Reached(st.forward) && Reached(st.backward)) {
            f.used[idx] = true;
            if (48 - idx < kPathSlots)
                f.used[48 - idx] = true;
        }
    }
}

// A series of the x-y plane: starts one tick apart straight up or down the
// map from the dipole, two fans of starts on the ring beside it and, when
// its first line's forward half left the map, the ring slots on that side.
struct CSearch::XYSeries {
    // A fan: the slots from `first` to `last` in that order, started where
    // the slot's ring angle lies beyond (by pi/32 below or above) the angle
    // at which a reference line's half enters the ring.
    struct Fan {
        int half;         // the reference lines' half: 0 forward, 1 backward
        int first, last;  // the slots in the order they are tried
        bool below;       // slot angles below the crossing's; else above it
        bool wrapped;     // the crossing's angle taken in [0, 2 pi) first
        bool contiguous;  // stop at the first slot taken or not beyond
    };

    bool up;            // towards the top of the map
    int firstSlot;      // slot of the first line
    int slotStep;       // from one line's slot to the next one's
    int maxLines;
    Fan fans[2];        // tried in this order
    int edgeFirst;      // ring slots filled, in order, after a first line
    int edgeLast;       //   that left the map,
    int cornerSlot;     // then this slot, started on the ring at cornerAngle
    double cornerAngle;
};

// The upper series (slots 8, 7, .. 1) and the lower one (24 .. 30) mirror
// each other across the horizontal line through the dipole.
const CSearch::XYSeries CSearch::kXYSeries[2] = {
    {true, 8, -1, 8, {{1, 0, 7, true, false, false}, {0, 15, 0, false, true, true}}, 10, 15, 9,
     kQuarterPi},
    {false, 24, 1, 7, {{1, 31, 25, false, true, false}, {0, 16, 31, true, true, true}}, 22, 17, 23,
     kSevenQuarterPi},
};

// x-y plane: for a steep dipole one start on the ring per slot where the
// field runs along or clearly across the ring; otherwise series straight up
// and down the map from the dipole with fans beside them.
void CSearch::TraceXY(Family& f)
{
    CAParam& p = m_ctx.param;
    p.m_noSearchXY = false;
    if (p.m_inclination == 90 && p.m_dipoleZ == p.m_searchPlaneZ) {
        p.m_noSearchXY = true;  // the field lies across the plane everywhere
        return;
    }
    auto ringAt = [&](int slot) { return f.Ring(SlotAngle(slot)); };
    auto ended = [](TraceStatus s) {
        return s == TraceStatus::kAtDipole || s == TraceStatus::kDirectionJump;
    };
    auto& recs = m_out.paths[0];

    if (p.m_inclinationRad >= kSteepInclination) {
        for (int idx = 0; idx < kPathSlots; ++idx) {
            if (f.used[idx])
                continue;
            const PointF start = ringAt(idx);
            if (!TangentTest(f.seed, start, f.c))
                continue;
            const PathStatus st = TraceAt(f, idx, start);
            f.used[idx] = true;
            if (!ended(st.forward) || !ended(st.backward))
                continue;
            // The slot whose ring point lies nearest to where the path comes
            // back into the ring is taken by this path.
            const HalfPath& half = recs[idx].half[idx >= 16 ? 1 : 0];
            PointF q;
            if (FindCircleCrossing(half, f.c, f.radius, q)) {
                const double beta = Positive(MapAngle(f.c, q));
                f.used[static_cast<int>(std::floor(beta / kSlotAngle + 0.5)) % kPathSlots] = true;
            }
        }
        return;
    }

    // Series straight up and straight down the map, each with its fans.
    for (const XYSeries& series : kXYSeries)
        TraceXYSeries(f, series);
}

void CSearch::TraceXYSeries(Family& f, const XYSeries& s)
{
    const auto& recs = m_out.paths[0];
    auto lineSlot = [&](int n) { return s.firstSlot + n * s.slotStep; };
    auto lineStart = [&](int n) {
        const double d = (n + 1) * f.tick;
        return PointF{f.c.x, s.up ? f.c.y - d : f.c.y + d};
    };

    int traced = 0;
    PointF start = lineStart(0);
    while (StartInside(start)) {
        TraceAt(f, lineSlot(traced), start);
        f.used[lineSlot(traced)] = true;
        ++traced;
        if (traced == s.maxLines)
            break;
        start = lineStart(traced);
    }

    // Each fan takes its angle from the last of the second to the seventh
    // line whose half enters the ring.
    const int last = (traced < 7 ? traced : 7) - 1;
    for (const XYSeries::Fan& fan : s.fans) {
        PointF cross;
        int q = last;
        while (q >= 1 && !FindCircleCrossing(recs[lineSlot(q)].half[fan.half], f.c, f.radius, cross))
            --q;
        if (q < 1)
            continue;
        double a = MapAngle(f.c, cross);
        if (fan.wrapped)
            a = Positive(a);
        a = fan.below ? a - kPiOver32 : a + kPiOver32;
        const int step = fan.last > fan.first ? 1 : -1;
        for (int idx = fan.first;; idx += step) {
            const bool beyond = fan.below ? SlotAngle(idx) < a : SlotAngle(idx) > a;
            if (beyond && !f.used[idx]) {
                TraceAt(f, idx, f.Ring(SlotAngle(idx)));
                f.used[idx] = true;
            } else if (fan.contiguous) {
                break;
            }
            if (idx == fan.last)
                break;
        }
    }

    // A first line whose forward half left the map: the ring on that side.
    if (traced > 0 && recs[s.firstSlot].half[0].endStatus == TraceStatus::kOutside) {
        const int step = s.edgeLast > s.edgeFirst ? 1 : -1;
        for (int idx = s.edgeFirst;; idx += step) {
            if (!f.used[idx]) {
                TraceAt(f, idx, f.Ring(SlotAngle(idx)));
                f.used[idx] = true;
            }
            if (idx == s.edgeLast)
                break;
        }
        TraceAt(f, s.cornerSlot, f.Ring(s.cornerAngle));
        f.used[s.cornerSlot] = true;
    }
}
