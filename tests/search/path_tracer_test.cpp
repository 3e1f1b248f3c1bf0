// Search path tracing on hand-made fields of the hand-built view (10 pixels
// a cell, one cell a step): reaching the dipole, leaving the map, running
// out of room, the x-y turn and the side planes' direction-jump rule.
#include <cmath>
#include <vector>

#include "search/hand_view.h"

using search_test::HandView;

namespace {

const double kDeg = std::acos(-1.0) / 180;

std::vector<Point> Drawn(const HalfPath& h)
{
    return {h.points.begin(), h.points.begin() + h.count};
}

TEST(TraceHalfPath, UniformFieldReachesTheDipoleOrLeavesTheMap)
{
    struct Case {
        const char* what;
        int plane;
        int direction;
        double x, y;
        TraceStatus status;
        std::vector<int> xs; // every written point's x, the last one not drawn
    };
    // hx = 1 everywhere: the searcher walks along +x one cell a step.
    const Case cases[] = {
        {"x-y forward, dipole after 3 steps", 0, 0, 15, 55, TraceStatus::kAtDipole, {15, 25, 35, 45}},
        {"x-y backward leaves on the left", 0, 1, 15, 55, TraceStatus::kOutside, {15, 5, -5}},
        {"x-z forward, dipole window two cells wide", 1, 0, 15, 65, TraceStatus::kAtDipole, {15, 25, 35}},
        {"x-y row beside the dipole window", 0, 0, 15, 75, TraceStatus::kOutside,
         {15, 25, 35, 45, 55, 65, 75, 85, 95, 105}},
        {"start at the dipole draws nothing", 0, 0, 52, 48, TraceStatus::kAtDipole, {52}},
    };
    for (const Case& c : cases) {
        HandView v;
        v.Fill([](int, int, int, FieldCell& f) { f.hx = 1; });
        v.Select(c.plane);
        CSearch s = v.Search();
        const CellTriple seed{5, 5, c.plane == 0 ? 4 : 3};
        EXPECT_EQ(s.TraceHalfPath(c.plane, 7, c.direction, seed, c.x, c.y), c.status) << c.what;
        const HalfPath& h = v.paths[c.plane][7].half[c.direction];
        EXPECT_EQ(h.endStatus, c.status) << c.what;
        EXPECT_EQ(h.count, static_cast<int>(c.xs.size()) - 1) << c.what;
        EXPECT_EQ(h.plane, c.plane);
        EXPECT_EQ(h.slot, 7);
        EXPECT_EQ(h.direction, c.direction);
        EXPECT_EQ(h.turnIndex, 0);
        for (size_t q = 0; q < c.xs.size(); ++q) {
            EXPECT_EQ(h.points[q].x, c.xs[q]) << c.what << " point " << q;
            EXPECT_EQ(h.points[q].y, static_cast<int>(std::floor(c.y + 0.5))) << c.what << " point " << q;
        }
    }
}

TEST(TraceHalfPath, PathThatNeverEndsStopsAtTheStepLimit)
{
    // x-z plane: hz points up below node level 2 and down from it, so the
    // searcher swings between levels 1 and 2 for ever; up and down have the
    // same absolute angle, which is no jump in a side plane.
    HandView v;
    v.Fill([](int, int, int k, FieldCell& f) { f.hz = k <= 1 ? 1.0f : -1.0f; });
    v.Select(1);
    CSearch s = v.Search();
    EXPECT_EQ(s.TraceHalfPath(1, 3, 0, {5, 5, 3}, 15, 97.5), TraceStatus::kStepLimit);
    const HalfPath& h = v.paths[1][3].half[0];
    EXPECT_EQ(h.count, kMaxPathPoints);
    EXPECT_EQ(h.endStatus, TraceStatus::kStepLimit);
    EXPECT_EQ(h.points[kMaxPathPoints - 1], (Point{15, 88}));
    EXPECT_EQ(h.points[kMaxPathPoints - 2], (Point{15, 78}));
}

// x-y plane, row 1 (well away from the dipole's rows): hx flips sign at
// the given node columns; or, for the vertical cases, hy flips at node row 4
// in column 1.
struct TurnCase {
    const char* what;
    std::vector<int> flips; // node columns from which hx changes sign (x runs)
    bool vertical;          // hy = +1 below node row 4, -3 from it (column runs)
    int inclination;
    int slot;
    int direction;
    double x, y;
    TraceStatus status;
    int turnIndex;
    int count;
};

const TurnCase kTurnCases[] = {
    // Starts 3 pixels into a cell, so that no point lies where the flip
    // interpolates to a zero field.
    {"forward turns once and walks on against the field", {4}, false, 0, 5, 0, 3, 85,
     TraceStatus::kOutside, 5, 10},
    {"forward ends at the second jump", {4, 8}, false, 0, 5, 0, 3, 85, TraceStatus::kDirectionJump, 5, 8},
    {"a family's backward half never turns", {0, 6}, false, 0, 5, 1, 13, 85,
     TraceStatus::kDirectionJump, 0, 5},
    {"the chosen search turns backward too, back to the left", {0, 6}, false, 0, kChosenSlot, 1, 13,
     85, TraceStatus::kOutside, 6, 12},
    {"no turn when walking across the map's axis", {}, true, 0, 5, 0, 15, 95,
     TraceStatus::kDirectionJump, 0, 3},
    {"a steep dipole turns keeping the direction", {}, true, 85, 5, 0, 15, 95, TraceStatus::kOutside,
     4, 10},
    // After the turn along the axis the field lies across the path: the
    // second jump ends it.
    {"the chosen search turns along the horizontal axis", {}, true, 0, kChosenSlot, 0, 15, 95,
     TraceStatus::kDirectionJump, 4, 4},
};

class TurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTest, XYTurnRule)
{
    const TurnCase& c = GetParam();
    HandView v;
    v.param.m_inclination = c.inclination;
    v.Fill([&](int i, int j, int, FieldCell& f) {
        if (c.vertical) {
            f.hy = j <= 3 ? 1.0f : -3.0f;
            return;
        }
        float sign = 1;
        for (int at : c.flips)
            if (i >= at)
                sign = -sign;
        f.hx = sign;
    });
    CSearch s = v.Search();
    EXPECT_EQ(s.TraceHalfPath(0, c.slot, c.direction, {5, 5, 4}, c.x, c.y), c.status) << c.what;
    const HalfPath& h = c.slot == kChosenSlot ? v.chosen.half[c.direction] : v.paths[0][c.slot].half[c.direction];
    EXPECT_EQ(h.turnIndex, c.turnIndex) << c.what;
    EXPECT_EQ(h.count, c.count) << c.what;
    if (c.turnIndex > 0) {
        // The turn index is the first point written after the turn: the
        // searcher has passed the flip and keeps going the same way there.
        const Point before = h.points[c.turnIndex - 1], after = h.points[c.turnIndex];
        if (c.vertical && c.slot != kChosenSlot) {
            EXPECT_EQ(after.x, before.x) << c.what;
            EXPECT_EQ(after.y, before.y - 10) << c.what;
        } else if (c.vertical) {
            EXPECT_EQ(after.x, before.x + 10) << c.what; // -pi, forward: to the right
            EXPECT_EQ(after.y, before.y) << c.what;
        } else {
            EXPECT_EQ(after.x, before.x + (c.direction == 0 ? 10 : -10)) << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HandField, TurnTest, ::testing::ValuesIn(kTurnCases));

TEST(TraceHalfPath, SidePlanesCompareAbsoluteDirections)
{
    struct Case {
        const char* what;
        bool byColumn;   // regions split between node columns 4 and 5, else between node rows 1 and 2
        double a1, a2;   // direction (degrees) in the lower-index and the upper-index region
        double x, y;
        TraceStatus status;
        int count;
    };
    const Case cases[] = {
        // Walking left from -170 into +170 degrees: the absolute values agree.
        {"-170 to +170 is no jump", true, 170, -170, 65, 85, TraceStatus::kOutside, 7},
        // Walking right and slowly up from 10 into 175 degrees: five steps
        // to the next level.
        {"10 to 175 is a jump", false, 10, 175, 5, 85, TraceStatus::kDirectionJump, 5},
    };
    for (const Case& c : cases) {
        HandView v;
        v.param.m_dipoleX = 9; // dipole window: columns 7.., levels 3..
        v.param.m_dipoleZ = 5;
        v.Fill([&](int i, int, int k, FieldCell& f) {
            const bool upper = c.byColumn ? i >= 5 : k >= 2;
            const double a = (upper ? c.a2 : c.a1) * kDeg;
            f.hx = static_cast<float>(std::cos(a));
            f.hz = static_cast<float>(std::sin(a));
        });
        v.Select(1);
        CSearch s = v.Search();
        EXPECT_EQ(s.TraceHalfPath(1, 0, 0, {9, 5, 5}, c.x, c.y), c.status) << c.what;
        const HalfPath& h = v.paths[1][0].half[0];
        EXPECT_EQ(h.count, c.count) << c.what;
        for (const Point& p : Drawn(h))
            EXPECT_TRUE(p.y >= 80 && p.y <= 90) << c.what << ": stays in level 1";
    }
}

TEST(TracePath, StartOutsideChangesNothing)
{
    HandView v;
    v.Fill([](int, int, int, FieldCell& f) { f.hx = 1; });
    CSearch s = v.Search();
    v.paths[0][4].half[0].count = 123;
    v.paths[0][4].half[1].count = 45;
    for (const PointF start : {PointF{99.5, 20}, PointF{20, 99.5}, PointF{-0.6, 20}}) {
        EXPECT_EQ(s.TracePath(0, 4, {5, 5, 4}, start.x, start.y),
                  (PathStatus{TraceStatus::kOutside, TraceStatus::kOutside}));
        EXPECT_FALSE(v.paths[0][4].shown);
        EXPECT_EQ(v.paths[0][4].half[0].count, 123);
        EXPECT_EQ(v.paths[0][4].half[1].count, 45);
    }
}

TEST(TracePath, BothSensesFromTheSameStart)
{
    HandView v;
    v.Fill([](int, int, int, FieldCell& f) { f.hx = 1; });
    CSearch s = v.Search();
    EXPECT_EQ(s.TracePath(0, 4, {5, 5, 4}, 52.2, 47.6),
              (PathStatus{TraceStatus::kAtDipole, TraceStatus::kAtDipole}));
    const PathRecord& rec = v.paths[0][4];
    EXPECT_TRUE(rec.shown);
    for (const HalfPath& h : rec.half) {
        EXPECT_EQ(h.count, 0);
        EXPECT_EQ(h.points[0], (Point{52, 48}));
    }

    EXPECT_EQ(s.TracePath(0, 5, {5, 5, 4}, 15, 55),
              (PathStatus{TraceStatus::kAtDipole, TraceStatus::kOutside}));
    EXPECT_EQ(v.paths[0][5].half[0].count, 3);
    EXPECT_EQ(v.paths[0][5].half[1].count, 2);
    EXPECT_EQ(v.paths[0][5].half[1].direction, 1);
}

} // namespace
