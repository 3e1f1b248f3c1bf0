// The search from a chosen point on hand-made x-y fields of the hand-built
// view: which sense the searcher walks, the trimming of a path that turned
// back, the length and the relative distance curve, and when nothing is
// shown.
#include <cmath>
#include <functional>
#include <vector>

#include "search/hand_view.h"

using search_test::HandView;

namespace {

double Reading(double s)
{
    return std::pow(s, -1.0 / 3);
}

// A view whose earlier search left a path and a curve on show.
void ShowEarlierResults(HandView& v)
{
    v.chosen.shown = true;
    v.curve.shown = true;
    v.curve.count = 384;
    v.pathLength = 7.5;
}

TEST(SearchFromPoint, NothingShownWhenNoSenseIsKept)
{
    struct Case {
        const char* what;
        double x, y;
        std::function<void(HandView&)> spoil;
    };
    const Case cases[] = {
        {"both senses leave the map", 15, 85, [](HandView&) {}},
        {"start within one cell of the dipole's column", 52, 48, [](HandView&) {}},
        {"start on the map's right edge", 99.5, 55, [](HandView&) {}},
        {"start in the profile band above the map", 50, -20, [](HandView&) {}},
        {"no field computed", 15, 55, [](HandView& v) { v.data.m_valid = false; }},
        {"grid released", 15, 55, [](HandView& v) { v.data.FreeGrid(); }},
        {"case and grid differ in size", 15, 55, [](HandView& v) { v.param.m_yCells = 11; }},
    };
    for (const Case& c : cases) {
        HandView v;
        v.Fill([](int, int, int, FieldCell& f) { f.hx = 1; });
        c.spoil(v);
        ShowEarlierResults(v);
        v.Select(2);
        v.Search().SearchFromPoint(c.x, c.y);
        EXPECT_FALSE(v.chosen.shown) << c.what;
        EXPECT_FALSE(v.curve.shown) << c.what << ": the earlier curve goes with its path";
        EXPECT_EQ(v.pathLength, 7.5) << c.what;
        EXPECT_EQ(v.curMap, &v.layout[0].map) << c.what;
    }
}

TEST(SearchFromPoint, SenseReachingTheDipoleIsKeptEvenWithFallingSignal)
{
    // hx = 1 along the row beside the dipole; the signal falls towards it.
    HandView v;
    v.Fill([](int i, int, int, FieldCell& f) {
        f.hx = 1;
        f.hz = static_cast<float>(10 - i);
    });
    v.Search().SearchFromPoint(15, 55);
    ASSERT_TRUE(v.chosen.shown);
    EXPECT_EQ(v.chosen.half[0].endStatus, TraceStatus::kAtDipole);
    EXPECT_EQ(v.chosen.half[0].count, 3);
    EXPECT_EQ(v.chosen.half[1].count, 0); // left the map: discarded
    EXPECT_DOUBLE_EQ(v.pathLength, 0.9 / 9 * 3);
    ASSERT_TRUE(v.curve.shown);
    ASSERT_EQ(v.curve.count, 3);
    const double expected[] = {Reading(std::sqrt(82.0)), Reading(std::sqrt(65.0)), Reading(std::sqrt(50.0))};
    for (int q = 0; q < 3; ++q) {
        EXPECT_NEAR(v.curve.value[q], expected[q], 1e-15) << q;
        // Scaled to the largest reading over the x-z graph's 30 pixels.
        EXPECT_EQ(v.curve.offset[q], static_cast<int>(std::floor(30 * expected[q] / expected[2] + 0.5))) << q;
    }
}

TEST(SearchFromPoint, ZeroStrengthStaysOutOfTheScaling)
{
    // The nodes of column 2 and 3 cancel: the cell in between has no field
    // strength, while the direction still carries the searcher through.
    HandView v;
    v.Fill([](int i, int, int, FieldCell& f) { f.hx = i == 3 ? -1.0f : i == 4 ? 3.0f : 1.0f; });
    v.Search().SearchFromPoint(15, 55);
    ASSERT_TRUE(v.chosen.shown);
    ASSERT_EQ(v.curve.count, 3);
    EXPECT_EQ(v.curve.value[0], 1.0);
    EXPECT_EQ(v.curve.value[1], 0.0);
    EXPECT_EQ(v.curve.value[2], 1.0);
    EXPECT_EQ(v.curve.offset[0], 30);
    EXPECT_EQ(v.curve.offset[1], 0);
    EXPECT_EQ(v.curve.offset[2], 30);
}

// Fields in which both senses from (55, 85), below the dipole, curve up
// into it: hx depends on the row only, hy on the column only, so each cell
// has one direction. Forward goes round on the right, backward on the left.
struct ChoiceCase {
    const char* what;
    float y3, y4, y6, y7;                // hy of columns 3, 4, 6, 7 (0 in column 5)
    std::function<float(int i, int j)> hz; // the signal, which does not steer
    int kept;                            // sense kept
    int forwardCount, backwardCount;     // lengths in steps before the choice
};

float Rows(int j)
{
    return j <= 1 ? 1.0f : j <= 3 ? 0.0f : -1.0f;
}

const ChoiceCase kChoiceCases[] = {
    {"mirror images, signal rising both ways: the tie keeps backward", -2, -1, 1, 2,
     [](int, int j) { return 10.0f * j; }, 1, 5, 5},
    {"both rising: forward is shorter", -2, -0.5f, 1, 2, [](int, int j) { return 10.0f * j; }, 0, 5, 7},
    {"both rising: backward is shorter", -2, -1, 0.5f, 2, [](int, int j) { return 10.0f * j; }, 1, 7, 5},
    {"neither rising: the shorter sense", -2, -0.5f, 1, 2, [](int, int j) { return 100.0f - 10 * j; }, 0, 5,
     7},
    {"only forward rising: kept though longer", -2, -1, 0.5f, 2,
     [](int i, int j) { return 10.0f * (i + j); }, 0, 7, 5},
    {"only backward rising: kept though longer", -2, -0.5f, 1, 2,
     [](int i, int j) { return 10.0f * (10 - i + j); }, 1, 5, 7},
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, SenseTheSearcherWalks)
{
    const ChoiceCase& c = GetParam();
    HandView v;
    v.Fill([&](int i, int j, int, FieldCell& f) {
        f.hx = Rows(j);
        f.hy = i == 3 ? c.y3 : i == 4 ? c.y4 : i == 6 ? c.y6 : i == 7 ? c.y7 : 0.0f;
        f.hz = c.hz(i, j);
    });
    CSearch s = v.Search();
    // The lengths of the two senses, traced on their own.
    v.Select(0);
    EXPECT_EQ(s.TraceHalfPath(0, kChosenSlot, 0, {0, 0, 4}, 55, 85), TraceStatus::kAtDipole) << c.what;
    EXPECT_EQ(v.chosen.half[0].count, c.forwardCount) << c.what;
    EXPECT_EQ(s.TraceHalfPath(0, kChosenSlot, 1, {0, 0, 4}, 55, 85), TraceStatus::kAtDipole) << c.what;
    EXPECT_EQ(v.chosen.half[1].count, c.backwardCount) << c.what;

    s.SearchFromPoint(55, 85);
    ASSERT_TRUE(v.chosen.shown) << c.what;
    const int keptCount = c.kept == 0 ? c.forwardCount : c.backwardCount;
    EXPECT_EQ(v.chosen.half[c.kept].count, keptCount) << c.what;
    EXPECT_EQ(v.chosen.half[1 - c.kept].count, 0) << c.what;
    EXPECT_DOUBLE_EQ(v.pathLength, 0.1 * keptCount) << c.what;
    EXPECT_TRUE(v.curve.shown);
    EXPECT_EQ(v.curve.count, keptCount) << c.what;
}

INSTANTIATE_TEST_SUITE_P(HandField, ChoiceTest, ::testing::ValuesIn(kChoiceCases));

TEST(SearchFromPoint, PathThatTurnedAndJumpedEndsBeforeItsStrongestPoint)
{
    // Row 1: hx flips at node columns 4 and 8, so the forward sense turns
    // once (walking on against the field) and ends at the second jump; the
    // backward sense leaves the map. hz marks the strongest cell after the
    // turn.
    struct Case {
        int peakColumn;
        int count; // the strongest point's index minus one
    };
    for (const Case c : {Case{6, 5}, Case{7, 6}, Case{5, 4}, Case{1, 4}}) {
        HandView v;
        v.Fill([&](int i, int, int, FieldCell& f) {
            f.hx = (i >= 4 && i < 8) ? -1.0f : 1.0f;
            f.hz = i == c.peakColumn ? 50.0f : 5.0f;
        });
        v.Search().SearchFromPoint(3, 85);
        ASSERT_TRUE(v.chosen.shown) << c.peakColumn;
        EXPECT_EQ(v.chosen.half[0].endStatus, TraceStatus::kDirectionJump);
        EXPECT_EQ(v.chosen.half[0].turnIndex, 5);
        EXPECT_EQ(v.chosen.half[0].count, c.count) << c.peakColumn;
        EXPECT_EQ(v.chosen.half[1].count, 0);
        EXPECT_EQ(v.curve.count, c.count);
        EXPECT_DOUBLE_EQ(v.pathLength, 0.1 * c.count);
    }
}

TEST(SignalRises, AtLeastFourPointsNotFalling)
{
    struct Case {
        const char* what;
        std::vector<float> strengths; // hz of the cells under points 0, 1, 2, ...
        int count;
        bool rises;
    };
    const Case cases[] = {
        {"rising over three steps", {1, 2, 3, 4}, 4, true},
        {"equal counts as not falling", {2, 2, 2, 2}, 4, true},
        {"only the first three steps count", {1, 2, 3, 4, 0}, 5, true},
        {"falls at the third step", {1, 2, 3, 2.5f}, 4, false},
        {"falls at once", {2, 1, 3, 4}, 4, false},
        {"three counted points never rise", {1, 2, 3, 4}, 3, false},
        {"no points", {}, 0, false},
    };
    for (const Case& c : cases) {
        HandView v;
        v.Fill([&](int i, int, int, FieldCell& f) {
            f.hz = i < static_cast<int>(c.strengths.size()) ? c.strengths[i] : 0.0f;
        });
        HalfPath h;
        h.count = c.count;
        for (int q = 0; q < kMaxPathPoints; ++q)
            h.points[q] = {5 + 10 * (q % 10), 85};
        EXPECT_EQ(v.Search().SignalRises(h), c.rises) << c.what;
    }
}

} // namespace
