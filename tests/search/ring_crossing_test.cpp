// Ring crossings and mirror starts on hand-made half-paths, and the x-y
// series rules on hand-made fields of the hand-built view.
#include <cmath>
#include <set>
#include <vector>

#include "search/hand_view.h"

using search_test::HandView;

namespace {

const double kPi = std::acos(-1.0);

// A half-path whose points lie on the ray from the x-y map's centre
// (50, 50) at 30 degrees, at the given distances.
HalfPath OnRay(const std::vector<double>& distances, int turnIndex = 0)
{
    HalfPath h;
    h.count = static_cast<int>(distances.size());
    h.turnIndex = turnIndex;
    for (size_t q = 0; q < distances.size(); ++q)
        h.points[q] = {static_cast<int>(std::lround(50 + distances[q] * std::cos(kPi / 6))),
                       static_cast<int>(std::lround(50 - distances[q] * std::sin(kPi / 6)))};
    return h;
}

TEST(FindCircleCrossing, WherePathEntersTheRingFromOutside)
{
    // Ring of radius 22 around (50, 50); tolerance 1.5 cells = 15 pixels.
    struct Case {
        const char* what;
        std::vector<double> distances;
        int turnIndex;
        int found; // index of the crossing point, -1 for none
    };
    const Case cases[] = {
        {"closest point after one beyond the ring", {80, 70, 60, 50, 40, 30, 21, 10}, 0, 6},
        {"four points to scan or fewer", {80, 70, 60, 50, 21}, 0, -1},
        {"the first scanned point is never a candidate", {80, 70, 60, 50, 22, 10}, 0, -1},
        {"only the points before the turn", {80, 70, 60, 50, 40, 30, 21, 10}, 6, 5},
        {"a turn at 4 leaves nothing to scan", {80, 70, 60, 50, 40, 30, 21, 10}, 4, -1},
        {"farther than one and a half cells from the ring", {80, 70, 60, 50, 60, 40, 0}, 0, -1},
    };
    HandView v;
    CSearch s = v.Search();
    for (const Case& c : cases) {
        const HalfPath h = OnRay(c.distances, c.turnIndex);
        PointF p{-1, -1};
        const bool found = s.FindCircleCrossing(h, {50, 50}, 22, p);
        EXPECT_EQ(found, c.found >= 0) << c.what;
        if (c.found >= 0) {
            EXPECT_EQ(p.x, h.points[c.found].x) << c.what;
            EXPECT_EQ(p.y, h.points[c.found].y) << c.what;
        }
    }
}

TEST(MirrorStart, MirrorImageOfTheCrossing)
{
    HandView v;
    const HalfPath h = OnRay({80, 70, 60, 50, 40, 30, 21, 10});
    const Point cross = h.points[6];
    const PointF c{50, 50};
    struct Case {
        const char* what;
        int plane;
        int inclination;
        bool found;
        PointF start;
    };
    const Case cases[] = {
        {"y-z: across the horizontal line through the dipole", 2, 0, true, {double(cross.x), 100.0 - cross.y}},
        {"x-z, horizontal dipole: across the vertical line", 1, 0, true, {100.0 - cross.x, double(cross.y)}},
        {"x-z, vertical dipole: across the horizontal line", 1, 90, true, {double(cross.x), 100.0 - cross.y}},
        {"x-y has no mirrors", 0, 0, false, {}},
    };
    for (const Case& t : cases) {
        v.param.m_inclination = t.inclination;
        v.param.m_inclinationRad = t.inclination == 90 ? 1.5707963705062866 : 0.0;
        PointF start{};
        EXPECT_EQ(v.Search().MirrorStart(t.plane, h, c, 22, start), t.found) << t.what;
        if (t.found) {
            EXPECT_NEAR(start.x, t.start.x, 1e-5) << t.what;
            EXPECT_NEAR(start.y, t.start.y, 1e-5) << t.what;
        }
    }
    HalfPath none = OnRay({80, 70, 60});
    PointF start{};
    EXPECT_FALSE(v.Search().MirrorStart(2, none, c, 22, start));
}

// x-y plane, general procedure, with a tick so long that each series has a
// single line (one start inside above the dipole, one below): no reference
// crossing, so no fans; a series line whose forward sense leaves the map
// brings the diagonal fan beside it.
TEST(TraceFieldLinesXY, SingleLineSeriesAndTheExtraFans)
{
    struct Case {
        const char* what;
        float hy; // uniform field, up (+) or down (-) the map
        std::set<int> shown;
    };
    const Case cases[] = {
        {"field down: the lower line's forward sense leaves", -1, {8, 24, 17, 18, 19, 20, 21, 22, 23}},
        {"field up: the upper line's forward sense leaves", 1, {8, 24, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        HandView v;
        v.layout[0].map.hAxis.length = 400; // tick 40: starts at y 10 and 90
        v.Fill([&](int, int, int, FieldCell& f) { f.hy = c.hy; });
        v.Search().TraceFieldLines(0);
        std::set<int> shown;
        for (int slot = 0; slot < kPathSlots; ++slot)
            if (v.paths[0][slot].shown)
                shown.insert(slot);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(v.paths[0][8].half[0].points[0], (Point{50, 10})) << c.what;
        EXPECT_EQ(v.paths[0][24].half[0].points[0], (Point{50, 90})) << c.what;
        const int diagonal = c.hy > 0 ? 9 : 23;
        const double a = c.hy > 0 ? kPi / 4 : 7 * kPi / 4;
        EXPECT_EQ(v.paths[0][diagonal].half[0].points[0],
                  (Point{static_cast<int>(std::floor(50 + 22 * std::cos(a) + 0.5)),
                         static_cast<int>(std::floor(50 - 22 * std::sin(a) + 0.5))}))
            << c.what;
        EXPECT_FALSE(v.param.m_noSearchXY);
    }
}

} // namespace
