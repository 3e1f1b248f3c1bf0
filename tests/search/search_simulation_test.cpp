// The search as one object on small computed cases: Recompute is the
// families of the three planes and the chosen-point search again, exactly
// as the search operations give them one by one; a start point is searched
// from and cleared; without the case's field nothing changes.
#include <functional>
#include <string>

#include "fdtd/store/adata.h"
#include "search/computed_families.h"
#include "search/search_simulation.h"

using search_test::ComputedView;
using search_test::LaidOutCase;
using search_test::SmallComputed;

namespace {

// A simulation laid out as the shared case's view, with its own copy of the
// case (the search writes the no-paths flags).
struct Simulation {
    // The case parameters and window measures are copied, but the grid is only referenced, so the
    // computed case must outlive the simulation.
    explicit Simulation(const LaidOutCase& c) : param(c.computed->param), data(c.computed->data), par(c.par)
    {
        // The frames must be laid out for the case's cell counts before any search: HasData
        // refuses a layout made for other counts.
        search.ComputeLayout(view_test::ClientRect96(), par, LayoutCaseOf(param));
    }
    SearchInputs In() { return {param, data, par}; }

    CAParam param;
    const CAData& data;
    CWndPar par;
    CSearchSimulation search;
};

void ExpectSameHalf(const HalfPath& a, const HalfPath& b, const std::string& what)
{
    EXPECT_EQ(a.plane, b.plane) << what;
    EXPECT_EQ(a.slot, b.slot) << what;
    EXPECT_EQ(a.direction, b.direction) << what;
    EXPECT_EQ(a.turnIndex, b.turnIndex) << what;
    EXPECT_EQ(a.endStatus, b.endStatus) << what;
    // Fatal, so that differing counts end this helper before the point loop. Only the first count
    // points are compared; the end point, which is written but not drawn, lies beyond them.
    ASSERT_EQ(a.count, b.count) << what;
    for (int q = 0; q < a.count; ++q)
        ASSERT_EQ(a.points[q], b.points[q]) << what << ", point " << q;
}

// Two hidden records count as equal whatever their halves hold, so a caller that means to compare
// points must know that the path is shown.
void ExpectSameRecord(const PathRecord& a, const PathRecord& b, const std::string& what)
{
    ASSERT_EQ(a.shown, b.shown) << what;
    if (!a.shown)
        return;
    ExpectSameHalf(a.half[0], b.half[0], what + ", forward");
    ExpectSameHalf(a.half[1], b.half[1], what + ", backward");
}

// The same case searched by the operations one by one: each plane's
// family, then the search from `start`.
void SearchByOperations(ComputedView& v, Point start)
{
    // The order matters for the state left behind: the families end with the y-z frames current,
    // and the chosen-point search then makes the x-y frames current again.
    CSearch s = v.Search();
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ})
        s.TraceFieldLines(plane);
    s.SearchFromPoint(start.x, start.y);
}

class RecomputeAt : public testing::TestWithParam<int> {};

TEST_P(RecomputeAt, IsTheFamiliesThenTheChosenPointSearch)
{
    const LaidOutCase& c = SmallComputed(GetParam());
    Simulation sim(c);
    const MapFrame& xy = sim.search.m_layout[kPlaneXY].map;
    // Map y grows downward, so this start lies 90 pixels right of the source and 40 above it,
    // about 98 pixels away.
    const Point start{xy.source.x + 90, xy.source.y - 40};
    // The start is set directly instead of through SearchFrom, so that the chosen path can only
    // come from Recompute itself.
    sim.search.m_startSet = true;
    sim.search.m_startPoint = start;
    ASSERT_TRUE(sim.search.Recompute(sim.In()));

    ComputedView expected(c);
    SearchByOperations(expected, start);
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ})
        for (int slot = 0; slot < kPathSlots; ++slot)
            ExpectSameRecord(sim.search.Path(plane, slot), expected.paths[plane][slot],
                             "plane " + std::to_string(plane) + ", slot " + std::to_string(slot));
    ExpectSameRecord(sim.search.m_chosenPath, expected.chosen, "chosen path");
    // Exact equality is meant, here and for the curve: both sides run the same operations in the
    // same order on the same input, so not even rounding may differ.
    EXPECT_EQ(sim.search.m_pathLength, expected.pathLength);
    EXPECT_EQ(sim.search.m_distanceCurve.shown, expected.curve.shown);
    EXPECT_EQ(sim.search.m_distanceCurve.count, expected.curve.count);
    for (int q = 0; q < expected.curve.count; ++q) {
        EXPECT_EQ(sim.search.m_distanceCurve.value[q], expected.curve.value[q]) << q;
        EXPECT_EQ(sim.search.m_distanceCurve.offset[q], expected.curve.offset[q]) << q;
    }
    EXPECT_EQ(sim.param.m_noSearchXY, expected.param.m_noSearchXY);
    EXPECT_EQ(sim.param.m_noSearchYZ, expected.param.m_noSearchYZ);
    EXPECT_EQ(sim.search.m_curMap, &sim.search.m_layout[kPlaneXY].map);
    EXPECT_EQ(sim.search.m_curProfile, &sim.search.m_layout[kPlaneXY].profile);
}

INSTANTIATE_TEST_SUITE_P(Inclinations, RecomputeAt, testing::Values(0, 45, 90));

TEST(SearchSimulation, RecomputeWithoutAStartPointHidesTheChosenPathAndItsCurve)
{
    Simulation sim(SmallComputed(45));
    // Both flags are raised by hand so that the checks below show Recompute lowering them.
    sim.search.m_chosenPath.shown = true;
    sim.search.m_distanceCurve.shown = true;
    ASSERT_TRUE(sim.search.Recompute(sim.In()));
    EXPECT_FALSE(sim.search.m_chosenPath.shown);
    EXPECT_FALSE(sim.search.m_distanceCurve.shown);
    int shown = 0;
    // Each shown slot adds 1; a sum above 0 proves that the families were traced although no start
    // point was set.
    for (int slot = 0; slot < kPathSlots; ++slot)
        shown += sim.search.Path(kPlaneXY, slot).shown;
    EXPECT_GT(shown, 0);
    // The last family traced leaves the y-z frames current.
    EXPECT_EQ(sim.search.m_curMap, &sim.search.m_layout[kPlaneYZ].map);
}

TEST(SearchSimulation, SearchFromAPointChoosesItAndAClearingForgetsIt)
{
    const LaidOutCase& c = SmallComputed(0);
    Simulation sim(c);
    ASSERT_TRUE(sim.search.Recompute(sim.In()));
    const MapFrame& xy = sim.search.m_layout[kPlaneXY].map;
    const Point start{xy.source.x + 90, xy.source.y - 40};
    sim.search.SearchFrom(start, sim.In());
    EXPECT_TRUE(sim.search.m_startSet);
    EXPECT_EQ(sim.search.m_startPoint, start);
    ComputedView expected(c);
    SearchByOperations(expected, start);
    // Without this check two hidden paths would pass the comparison below with no point compared.
    ASSERT_TRUE(expected.chosen.shown);
    ExpectSameRecord(sim.search.m_chosenPath, expected.chosen, "chosen path");
    EXPECT_EQ(sim.search.m_pathLength, expected.pathLength);
    EXPECT_TRUE(sim.search.m_distanceCurve.shown);

    // A start from which no sense is kept: nothing on show.
    sim.search.SearchFrom(Point{xy.rect.left - 5, xy.rect.top}, sim.In());
    // The start point stays set even though it lies 5 pixels left of the map and gives no path;
    // only the path and its curve are hidden.
    EXPECT_TRUE(sim.search.m_startSet);
    EXPECT_FALSE(sim.search.m_chosenPath.shown);
    EXPECT_FALSE(sim.search.m_distanceCurve.shown);

    // Searching from the good start again puts a path and curve on show, so that ClearStartPoint
    // has something to hide.
    sim.search.SearchFrom(start, sim.In());
    sim.search.ClearStartPoint();
    EXPECT_FALSE(sim.search.m_startSet);
    EXPECT_FALSE(sim.search.m_chosenPath.shown);
    EXPECT_FALSE(sim.search.m_distanceCurve.shown);
    // The next Recompute searches from no point.
    ASSERT_TRUE(sim.search.Recompute(sim.In()));
    EXPECT_FALSE(sim.search.m_chosenPath.shown);
}

TEST(SearchSimulation, RecomputeWithoutTheCasesFieldChangesNothing)
{
    struct Spoil {
        const char* what;
        std::function<void(Simulation&, CAData&)> apply;
    };
    const Spoil spoils[] = {
        {"no grid", [](Simulation&, CAData& d) { d.FreeGrid(); }},
        {"run not complete", [](Simulation&, CAData& d) { d.m_valid = false; }},
        {"case with other counts than the grid", [](Simulation& s, CAData&) { s.param.m_xCells = 43; }},
        {"frames laid out for other counts",
         [](Simulation& s, CAData&) {
             // Only the frames get the other z count; the case and grid still agree, so the layout
             // alone must cause the refusal.
             LayoutCase other = LayoutCaseOf(s.param);
             other.nz = 19;
             s.search.ComputeLayout(view_test::ClientRect96(), s.par, other);
         }},
    };
    for (const Spoil& sp : spoils) {
        SCOPED_TRACE(sp.what);
        const LaidOutCase& c = SmallComputed(45);
        // Each round gets its own grid because the spoils free or invalidate it, and the shared
        // case's grid is const. Its field values don't matter, as no search gets to run.
        CAData data;
        data.AllocateGrid(c.computed->data.m_nx, c.computed->data.m_ny, c.computed->data.m_nz);
        data.m_valid = true;
        Simulation sim(c);
        // The inputs refer to the case and grid, so a spoil applied later is seen through them.
        SearchInputs in{sim.param, data, sim.par};
        // Everything fits before the spoil, so the refusal afterwards is due to that one change.
        ASSERT_TRUE(sim.search.HasData(in));
        // These three flags are markers: a Recompute that began its work before checking the data
        // would lower or overwrite them.
        sim.search.m_chosenPath.shown = true;
        sim.search.m_distanceCurve.shown = true;
        sim.search.Path(kPlaneXZ, 3).shown = true;
        sp.apply(sim, data);
        EXPECT_FALSE(sim.search.HasData(in));
        EXPECT_FALSE(sim.search.Recompute(in));
        EXPECT_TRUE(sim.search.m_chosenPath.shown);
        EXPECT_TRUE(sim.search.m_distanceCurve.shown);
        EXPECT_TRUE(sim.search.Path(kPlaneXZ, 3).shown);
        // Still null because laying out frames selects no plane, and a refused Recompute must
        // return before it selects one.
        EXPECT_EQ(sim.search.m_curMap, nullptr);
    }
}

TEST(SearchSimulation, SelectPlaneTakesOnlyThePlanesThatExist)
{
    CSearchSimulation search;
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ}) {
        search.SelectPlane(plane);
        EXPECT_EQ(search.m_curMap, &search.m_layout[plane].map);
        EXPECT_EQ(search.m_curProfile, &search.m_layout[plane].profile);
    }
    // The loop above ended on y-z, so that selection must survive. An index of -1 clamped to 0
    // would show up here as a switch to x-y.
    for (int plane : {-1, 3}) {
        search.SelectPlane(plane);
        EXPECT_EQ(search.m_curMap, &search.m_layout[kPlaneYZ].map) << plane;
    }
}

} // namespace
