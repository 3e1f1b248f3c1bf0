// The engine's near-field boundary: on a field that is homogeneous about the
// dipole it gives back the face values, and on the small case the accurate
// choice beats the standard one at the map's edge by a wide factor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/field_accuracy.h"
#include "analysis/static_dipole.h"
#include "case/aparam.h"
#include "fdtd/engine_test_support.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field_table.h"
#include "fdtd/store/adata.h"

namespace {

using Component = float FieldCell::*;
constexpr Component kE[3] = {&FieldCell::ex, &FieldCell::ey, &FieldCell::ez};
constexpr Component kH[3] = {&FieldCell::hx, &FieldCell::hy, &FieldCell::hz};

struct FieldKind {
    bool magnetic;
    double degree;
};

// u(r) for component t: a component of the static dipole field (degree −3)
// for H, a component of m × r / |r|³ (degree −2, the induced E) for E.
double Homogeneous(bool magnetic, int t, const Vec3& r)
{
    const Vec3 m{0.6, 0.0, 0.8};
    if (magnetic) {
        const Vec3 h = StaticDipoleField(m, r);
        return t == 0 ? h.x : t == 1 ? h.y : h.z;
    }
    const double r3 = std::pow(Dot(r, r), 1.5);
    const Vec3 e{(m.y * r.z - m.z * r.y) / r3, (m.z * r.x - m.x * r.z) / r3, (m.x * r.y - m.y * r.x) / r3};
    return t == 0 ? e.x : t == 1 ? e.y : e.z;
}

// Where component t of E (or H) at node n sits relative to the dipole (the
// centre of its cell), in cells; false when the component lies outside the box.
bool Offset(const CAParam& p, bool magnetic, int t, const int n[3], Vec3& r)
{
    const int cells[3] = {p.m_xCells, p.m_yCells, p.m_zCells};
    const int dipole[3] = {p.m_dipoleX, p.m_dipoleY, p.m_dipoleZ};
    double* c[3] = {&r.x, &r.y, &r.z};
    for (int a = 0; a < 3; ++a) {
        const bool staggered = magnetic ? a != t : a == t;
        if (staggered && n[a] >= cells[a])
            return false;
        *c[a] = n[a] + (staggered ? 0.5 : 0.0) - (dipole[a] + 0.5);
    }
    return true;
}

TEST(NearFieldBoundary, RayGivesBackAHomogeneousFieldOnEveryFace)
{
    CAParam p;
    p.m_xCells = p.m_yCells = 41;
    p.m_zCells = 31;
    p.m_dipoleX = p.m_dipoleY = 20;
    p.m_dipoleZ = 12;
    for (const FieldKind kind : {FieldKind{false, 2}, FieldKind{true, 3}}) {
        CAData d;
        d.AllocateGrid(p.m_xCells, p.m_yCells, p.m_zCells);
        d.m_nearField = BuildNearFieldTable(p, 0);
        const Component* field = kind.magnetic ? kH : kE;
        // Every component that exists gets its exact value.
        for (int i = 0; i <= p.m_xCells; ++i)
            for (int j = 0; j <= p.m_yCells; ++j)
                for (int k = 0; k <= p.m_zCells; ++k)
                    for (int t = 0; t < 3; ++t) {
                        const int n[3] = {i, j, k};
                        Vec3 r;
                        if (Offset(p, kind.magnetic, t, n, r))
                            d.Cell(i, j, k).*field[t] = static_cast<float>(Homogeneous(kind.magnetic, t, r));
                    }
        std::vector<FieldCell> exact(d.m_grid, d.m_grid + d.m_cellCount);
        CFDTD engine;
        engine.m_param = &p;
        engine.m_data = &d;
        kind.magnetic ? engine.ApplyNearFieldH() : engine.ApplyNearFieldE();
        // The face values come back to within the bilinear read's error,
        // measured against the field's scale there, |r|^−p; all others are
        // left alone.
        double worst = 0;
        int changed = 0;
        for (int i = 0; i <= p.m_xCells; ++i)
            for (int j = 0; j <= p.m_yCells; ++j)
                for (int k = 0; k <= p.m_zCells; ++k)
                    for (int t = 0; t < 3; ++t) {
                        const int n[3] = {i, j, k};
                        Vec3 r;
                        if (!Offset(p, kind.magnetic, t, n, r))
                            continue;
                        const float want = exact[static_cast<size_t>(d.Index(i, j, k))].*field[t];
                        const float got = d.Cell(i, j, k).*field[t];
                        if (got == want)
                            continue;
                        ++changed;
                        worst = std::max(worst, std::abs(static_cast<double>(got) - want) *
                                                    std::pow(Dot(r, r), kind.degree / 2));
                    }
        // (Measured: 0.003 for E, 0.011 for H, at the box's edges; copying
        // the inner value instead, without λ^p, is off by about p/|r|, some
        // 0.2 on the nearest face.)
        EXPECT_LT(worst, 0.02) << (kind.magnetic ? "H" : "E");
        // The faces were set (a few values may come out exact).
        EXPECT_GT(changed, 1000) << (kind.magnetic ? "H" : "E");
    }
}

// The small case (41 × 41 × 21, the map's edge 20 cells from the dipole)
// computed with both choices, the same figures as the accuracy read-out's.
// Measured, median (p90) by ring 2–5, 5–10, 10–15, 15–20:
//   standard (139 steps): 2.81 (4.58), 4.89 (6.39), 4.53 (5.80), 7.66 (11.39)
//   accurate (417 steps): 0.83 (1.69), 0.44 (0.70), 0.45 (0.64), 0.45 (1.26)
// The arithmetic is exact to the bit at any thread count, so the margins
// below are for changes to the run, not for noise.
TEST(NearFieldBoundary, AccurateChoiceBeatsTheStandardOneAtTheMapsEdge)
{
    const AccuracyRing rings[] = {{2, 5}, {5, 10}, {10, 15}, {15, 20}};
    std::vector<RingAccuracy> standard, accurate;
    for (int choice : {0, kFieldAccuracyToTheEdge}) {
        CAParam p = engine_test::SmallCase();
        p.m_fieldAccuracy = choice;
        engine_test::Bench b(p);
        engine_test::RunToEnd(b);
        b.data.m_valid = true;
        ASSERT_TRUE(StaticComparisonRefusal(b.param).empty());
        (choice ? accurate : standard) = MeasureFieldAccuracy(b.param, b.data, rings);
    }
    ASSERT_EQ(standard.size(), 4u);
    ASSERT_EQ(accurate.size(), 4u);
    // The edge ring: eight times better at least (measured 17), under 1°.
    EXPECT_GT(standard[3].median, 8 * accurate[3].median);
    EXPECT_LT(accurate[3].median, 1.0);
    EXPECT_LT(accurate[3].p90, 2.5);
    // And better in every ring, within 1° from five cells out.
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_LT(accurate[n].median, standard[n].median / 2) << n;
        if (n > 0) {
            EXPECT_LT(accurate[n].median, 1.0) << n;
        }
    }
}

} // namespace
