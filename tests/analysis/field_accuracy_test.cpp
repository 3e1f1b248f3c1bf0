// The angle error by ring: its geometry on made-up fields, the refusal for
// magnetic layers, and the figures of a small computed case.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/field_accuracy.h"
#include "fdtd/engine_test_support.h"

namespace {
using engine_test::Bench;
using engine_test::SmallCase;

// Every H component of every node set to (hx, hy, hz).
void FillUniformH(CAData& d, float hx, float hy, float hz)
{
    for (int32_t n = 0; n < d.m_cellCount; ++n) {
        d.m_grid[n].hx = hx;
        d.m_grid[n].hy = hy;
        d.m_grid[n].hz = hz;
    }
}

struct CellAngle {
    int di, dj, dk; // offset of the cell from the dipole's cell
    double degrees; // angle between x̂ and the static field of a moment along x
};

// A field along x everywhere against a horizontal dipole along x: on the
// dipole's axis the static field is along x, beside it against x, and at
// (1, 0, 1) it is (1, 0, 3) (angle atan 3).
TEST(FieldAccuracy, CellAngleUsesTheCellCentreOffsetFromTheDipole)
{
    CAParam p = SmallCase();
    p.m_stepCount = 100;
    CAData d;
    d.AllocateGrid(p.m_xCells, p.m_yCells, p.m_zCells);
    FillUniformH(d, 1, 0, 0);
    const double atan3 = std::atan(3.0) * 180 / M_PI;
    const CellAngle cases[] = {
        {5, 0, 0, 0}, {-7, 0, 0, 0}, {0, 4, 0, 180}, {0, 0, 3, 180}, {1, 0, 1, atan3}, {-1, 0, -1, atan3},
        {1, 0, -1, atan3}, {0, -3, 0, 180},
    };
    for (const CellAngle& c : cases)
        EXPECT_NEAR(CellAngleError(p, d, p.m_dipoleX + c.di, p.m_dipoleY + c.dj, p.m_dipoleZ + c.dk), c.degrees, 1e-9)
            << c.di << " " << c.dj << " " << c.dk;
}

// The cell-centre H averages each component with its neighbour along its
// own axis only.
TEST(FieldAccuracy, CellCentreAveragesAlongEachComponentsAxis)
{
    CAData d;
    d.AllocateGrid(4, 4, 4);
    d.Cell(1, 2, 3).hx = 1;
    d.Cell(2, 2, 3).hx = 2;
    d.Cell(1, 3, 3).hx = 100; // a y neighbour: not part of hx
    d.Cell(1, 2, 3).hy = 4;
    d.Cell(1, 3, 3).hy = 6;
    d.Cell(1, 2, 3).hz = -1;
    d.Cell(1, 2, 4).hz = -3;
    const Vec3 h = CellCentreH(d, 1, 2, 3);
    EXPECT_EQ(h.x, 1.5);
    EXPECT_EQ(h.y, 5.0);
    EXPECT_EQ(h.z, -2.0);
    // The same cell seen from a case whose origin lies at (1, 1, 1) of the grid.
    const Vec3 g = CellCentreH(d, 0, 1, 2, {1, 1, 1});
    EXPECT_EQ(g.x, h.x);
    EXPECT_EQ(g.y, h.y);
    EXPECT_EQ(g.z, h.z);
}

TEST(FieldAccuracy, MomentFollowsTheInclination)
{
    const Vec3 flat = DipoleMoment(SmallCase(0));
    EXPECT_EQ(flat.x, 1.0);
    EXPECT_EQ(flat.z, 0.0);
    const Vec3 steep = DipoleMoment(SmallCase(90));
    EXPECT_NEAR(steep.x, 0.0, 1e-7);
    EXPECT_NEAR(steep.z, 1.0, 1e-15);
    // Late in a long run the source has turned: the moment with it.
    CAParam late = SmallCase(0);
    late.m_stepCount = 10000; // sin(ω·n·dt) < 0 past half a period (about 6560 steps)
    EXPECT_EQ(DipoleMoment(late).x, -1.0);
}

struct MuCase {
    int layer;
    float muR;
    bool holds;
};

TEST(FieldAccuracy, HoldsOnlyWhenEveryLayerIsNonMagnetic)
{
    const MuCase cases[] = {
        {kSoil, 1.0f, true}, {kSoil, 1.5f, false}, {kSnow1, 2.0f, false}, {kAir, 1.001f, false}, {kSnow2, 5.0f, false},
    };
    for (const MuCase& c : cases) {
        CAParam p = SmallCase();
        p.m_layers[c.layer].m_muR = c.muR;
        const std::string why = StaticComparisonRefusal(p);
        EXPECT_EQ(why.empty(), c.holds) << c.layer << " " << c.muR;
        if (!c.holds) {
            EXPECT_NE(why.find(p.m_layers[c.layer].m_name), std::string::npos) << why;
        }
    }
    // A layer of no thickness is not part of the model.
    CAParam p = SmallCase();
    p.m_layers[kSnow1].m_depth = 0;
    p.m_layers[kSnow1].m_muR = 3.0f;
    EXPECT_TRUE(StaticComparisonRefusal(p).empty());
}

struct QuantileCase {
    std::vector<double> values;
    double q, expected;
};

TEST(FieldAccuracy, QuantileInterpolatesBetweenRanks)
{
    const QuantileCase cases[] = {
        {{}, 0.5, 0},
        {{3}, 0.9, 3},
        {{4, 1, 3, 2}, 0.5, 2.5},
        {{5, 1, 3}, 0.5, 3},
        {{0, 10}, 0.9, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.9, 10},
    };
    for (QuantileCase c : cases)
        EXPECT_DOUBLE_EQ(Quantile(c.values, c.q), c.expected) << c.values.size() << " " << c.q;
}

// Ring membership: half-open rings, the last one closed, cells beyond the
// map not counted.
TEST(FieldAccuracy, RingsCountTheCellsOfTheirSquares)
{
    CAParam p = SmallCase(); // 41 × 41, dipole column (20, 20)
    CAData d;
    d.AllocateGrid(p.m_xCells, p.m_yCells, p.m_zCells);
    FillUniformH(d, 1, 0, 0);
    const AccuracyRing rings[] = {{0, 1}, {1, 3}, {3, 20}, {20, 30}};
    const std::vector<RingAccuracy> r = MeasureFieldAccuracy(p, d, rings);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].cells, 1);
    EXPECT_EQ(r[1].cells, 5 * 5 - 1);
    EXPECT_EQ(r[2].cells, 39 * 39 - 5 * 5);
    EXPECT_EQ(r[3].cells, 41 * 41 - 39 * 39);
    const AccuracyRing beyond[] = {{25, 30}};
    EXPECT_EQ(MeasureFieldAccuracy(p, d, beyond)[0].cells, 0);
}

// The small case computed: the figures by ring. The edge ring of this small
// grid is far off (the first-order boundary lies only 20 cells away); these
// values catch any change to the measurement or to the run.
TEST(FieldAccuracy, SmallComputedCase)
{
    Bench b(SmallCase());
    engine_test::RunToEnd(b);
    b.data.m_valid = true;
    ASSERT_TRUE(StaticComparisonRefusal(b.param).empty());
    const AccuracyRing rings[] = {{2, 5}, {5, 10}, {10, 15}, {15, 20}};
    const std::vector<RingAccuracy> r = MeasureFieldAccuracy(b.param, b.data, rings);
    ASSERT_EQ(r.size(), 4u);
    const double median[] = {2.805011, 4.886593, 4.532359, 7.655753};
    const double p90[] = {4.576307, 6.394064, 5.803410, 11.394106};
    for (size_t n = 0; n < r.size(); ++n) {
        EXPECT_NEAR(r[n].median, median[n], 1e-5) << n;
        EXPECT_NEAR(r[n].p90, p90[n], 1e-5) << n;
    }
}

} // namespace
