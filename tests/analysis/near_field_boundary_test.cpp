// The prototype near-field boundary of the accuracy experiment: on a field
// that is homogeneous about the dipole it gives back the face values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../bench/near_field_boundary.h"
#include "analysis/static_dipole.h"
#include "case/aparam.h"
#include "fdtd/store/adata.h"

namespace {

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
        const near_field::Grid g(d, p);
        // Every component that exists gets its exact value.
        for (int i = 0; i <= p.m_xCells; ++i)
            for (int j = 0; j <= p.m_yCells; ++j)
                for (int k = 0; k <= p.m_zCells; ++k)
                    for (int t = 0; t < 3; ++t) {
                        const int n[3] = {i, j, k};
                        if (!g.Exists(kind.magnetic, t, n))
                            continue;
                        Vec3 r;
                        double* c[3] = {&r.x, &r.y, &r.z};
                        for (int a = 0; a < 3; ++a)
                            *c[a] = near_field::Grid::Position(kind.magnetic, t, n, a) - g.dipole[a];
                        g.At(kind.magnetic, t, n) = static_cast<float>(Homogeneous(kind.magnetic, t, r));
                    }
        std::vector<FieldCell> exact(d.m_grid, d.m_grid + d.m_cellCount);
        near_field::ApplyRadial(d, p, kind.magnetic, 1.0);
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
                        if (!g.Exists(kind.magnetic, t, n))
                            continue;
                        const FieldCell& e = exact[static_cast<size_t>(d.Index(i, j, k))];
                        const float want = e.*(kind.magnetic ? near_field::kH : near_field::kE)[t];
                        const float got = g.At(kind.magnetic, t, n);
                        if (got == want)
                            continue;
                        ++changed;
                        double r2 = 0;
                        for (int a = 0; a < 3; ++a)
                            r2 += std::pow(near_field::Grid::Position(kind.magnetic, t, n, a) - g.dipole[a], 2);
                        worst = std::max(worst, std::abs(static_cast<double>(got) - want) * std::pow(r2, kind.degree / 2));
                    }
        // (Measured: 0.003 for E, 0.011 for H, at the box's edges; copying
        // the inner value instead, without λ^p, is off by about p/|r|, some
        // 0.2 on the nearest face.)
        EXPECT_LT(worst, 0.02) << (kind.magnetic ? "H" : "E");
        // The faces were set (a few values may come out exact).
        EXPECT_GT(changed, 1000) << (kind.magnetic ? "H" : "E");
    }
}

} // namespace
