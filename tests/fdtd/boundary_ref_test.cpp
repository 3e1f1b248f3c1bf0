// The absorbing boundary: the face snapshot, Mur on the tangential E and the
// weighted correction of the tangential H, with face order, guards and the
// level each face takes its coefficients from.
#include <gtest/gtest.h>

#include <random>

#include "engine_test_support.h"

using namespace engine_test;

namespace {
enum Comp { EX, EY, EZ, HX, HY, HZ };

float& Get(FieldCell& c, int comp)
{
    float* f[] = {&c.ex, &c.ey, &c.ez, &c.hx, &c.hy, &c.hz};
    return *f[comp];
}

// Whether component `comp` of node (i, j, k) lies outside the box.
bool Outside(int comp, int i, int j, int k, int nx, int ny, int nz)
{
    switch (comp) {
    case EX: return i == nx;
    case EY: return j == ny;
    case EZ: return k == nz;
    case HX: return j == ny || k == nz;
    case HY: return i == nx || k == nz;
    default: return i == nx || j == ny;
    }
}

// A 3 × 3 × 3 grid with a different (mur, courant) on every level. The cells
// hold Old() when the snapshot is taken and New() when the boundary runs,
// as if a field update had happened in between.
struct Tiny {
    static constexpr int n = 3;
    Tiny() : b(GridOnly(n, n, n))
    {
        b.data.AllocateGrid(n, n, n);
        const LevelBoundary levels[] = {
            {-0.69955772f, 0.17677671f}, {-0.6f, 0.25f}, {-0.5f, 0.3f}, {-0.33333334f, 0.5f}};
        for (int k = 0; k <= n; ++k)
            b.data.m_levelAbc[k] = levels[k];
        Fill(&Tiny::Old);
        b.engine.SaveFaceHistory();
        Fill(&Tiny::New);
    }
    static float Old(int c, int i, int j, int k) { return 100.0f * c + 16.0f * i + 4.0f * j + k + 1.0f; }
    static float New(int c, int i, int j, int k) { return Old(c, i, j, k) * 1.5f + 1000.0f; }
    void Fill(float (*f)(int, int, int, int))
    {
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                for (int k = 0; k <= n; ++k)
                    for (int c = EX; c <= HZ; ++c)
                        Get(b.data.Cell(i, j, k), c) = f(c, i, j, k);
    }
    float At(int c, int i, int j, int k) { return Get(b.data.Cell(i, j, k), c); }
    float M(int k) const { return b.data.m_levelAbc[k].mur; }
    float C(int k) const { return b.data.m_levelAbc[k].courant; }

    Bench b;
};

float Mur(float newI, float oldB, float oldI, float m)
{
    return (newI - oldB) * m + oldI;
}

float Blend(float newI, float oldB, float oldI, float newB, float m, float c)
{
    return (((newI - oldB) * m + oldI) * c + newB) / (c + 1.0f);
}
} // namespace

TEST(AbsorbingBoundary, SnapshotCopiesThePlanesNextToEveryFace)
{
    const int nx = 5, ny = 4, nz = 6;
    Bench b(GridOnly(nx, ny, nz));
    b.data.AllocateGrid(nx, ny, nz);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int n = 0; n < b.data.m_cellCount; ++n)
        b.data.m_grid[n] = {u(gen), u(gen), u(gen), u(gen), u(gen), u(gen)};
    b.engine.SaveFaceHistory();
    auto same = [](const FieldCell& a, const FieldCell& c) { return std::memcmp(&a, &c, sizeof a) == 0; };
    CAData& d = b.data;
    for (int j = 0; j <= ny; ++j)
        for (int k = 0; k <= nz; ++k) {
            for (int a = 0; a < 2; ++a)
                EXPECT_TRUE(same(d.m_nearX.At(a, j, k), d.Cell(a, j, k)));
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(same(d.m_farX.At(a, j, k), d.Cell(nx - 2 + a, j, k)));
        }
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            for (int a = 0; a < 2; ++a)
                EXPECT_TRUE(same(d.m_nearY.At(i, a, k), d.Cell(i, a, k)));
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(same(d.m_farY.At(i, a, k), d.Cell(i, ny - 2 + a, k)));
        }
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            for (int a = 0; a < 2; ++a)
                EXPECT_TRUE(same(d.m_nearZ.At(i, j, a), d.Cell(i, j, a)));
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(same(d.m_farZ.At(i, j, a), d.Cell(i, j, nz - 2 + a)));
        }
}

TEST(AbsorbingBoundary, MurOnTheTangentialEByHand)
{
    Tiny t;
    t.b.engine.ApplyBoundaryE();
    auto O = &Tiny::Old;
    auto N = &Tiny::New;
    const int n = Tiny::n;

    // x = 0 and x = nx, level of the component.
    EXPECT_EQ(t.At(EY, 0, 1, 1), Mur(N(EY, 1, 1, 1), O(EY, 0, 1, 1), O(EY, 1, 1, 1), t.M(1)));
    EXPECT_EQ(t.At(EZ, 0, 1, 2), Mur(N(EZ, 1, 1, 2), O(EZ, 0, 1, 2), O(EZ, 1, 1, 2), t.M(2)));
    EXPECT_EQ(t.At(EY, n, 1, 1), Mur(N(EY, n - 1, 1, 1), O(EY, n, 1, 1), O(EY, n - 1, 1, 1), t.M(1)));
    // y = ny.
    EXPECT_EQ(t.At(EX, 1, n, 1), Mur(N(EX, 1, n - 1, 1), O(EX, 1, n, 1), O(EX, 1, n - 1, 1), t.M(1)));
    // Bottom (level 0) and top (level nz).
    EXPECT_EQ(t.At(EY, 1, 1, 0), Mur(N(EY, 1, 1, 1), O(EY, 1, 1, 0), O(EY, 1, 1, 1), t.M(0)));
    EXPECT_EQ(t.At(EX, 1, 1, n), Mur(N(EX, 1, 1, n - 1), O(EX, 1, 1, n), O(EX, 1, 1, n - 1), t.M(n)));

    // Edge x = 0 / y = 0: face 3 wins, from ez(0, 1, 1) as face 1 set it.
    const float ez011 = Mur(N(EZ, 1, 1, 1), O(EZ, 0, 1, 1), O(EZ, 1, 1, 1), t.M(1));
    EXPECT_EQ(t.At(EZ, 0, 1, 1), ez011);
    EXPECT_EQ(t.At(EZ, 0, 0, 1), Mur(ez011, O(EZ, 0, 0, 1), O(EZ, 0, 1, 1), t.M(1)));
    // Edge y = 0 / z = 0: face 5 wins, from ex(1, 0, 1) as face 3 set it.
    const float ex101 = Mur(N(EX, 1, 1, 1), O(EX, 1, 0, 1), O(EX, 1, 1, 1), t.M(1));
    EXPECT_EQ(t.At(EX, 1, 0, 1), ex101);
    EXPECT_EQ(t.At(EX, 1, 0, 0), Mur(ex101, O(EX, 1, 0, 0), O(EX, 1, 0, 1), t.M(0)));

    // Guards: components outside the box are not set.
    EXPECT_EQ(t.At(EY, 0, n, 1), N(EY, 0, n, 1));
    EXPECT_EQ(t.At(EZ, 0, 1, n), N(EZ, 0, 1, n));
    EXPECT_EQ(t.At(EX, n, 0, 1), N(EX, n, 0, 1));
    EXPECT_EQ(t.At(EY, 1, n, 0), N(EY, 1, n, 0));
    // Not tangential, or inside: untouched; H untouched.
    EXPECT_EQ(t.At(EX, 0, 1, 1), N(EX, 0, 1, 1));
    EXPECT_EQ(t.At(EX, 1, 1, 1), N(EX, 1, 1, 1));
    for (int c = HX; c <= HZ; ++c)
        EXPECT_EQ(t.At(c, 0, 0, 0), N(c, 0, 0, 0));
}

TEST(AbsorbingBoundary, CorrectionOfTheTangentialHByHand)
{
    Tiny t;
    t.b.engine.ApplyBoundaryH();
    auto O = &Tiny::Old;
    auto N = &Tiny::New;
    const int n = Tiny::n;

    // x = 0: hy(0, 1, 1) from hy(1, 1, 1), level 1.
    EXPECT_EQ(t.At(HY, 0, 1, 1),
              Blend(N(HY, 1, 1, 1), O(HY, 0, 1, 1), O(HY, 1, 1, 1), N(HY, 0, 1, 1), t.M(1), t.C(1)));
    // x = nx: the H half a cell inside, at nx − 1, from nx − 2.
    EXPECT_EQ(t.At(HZ, n - 1, 1, 2),
              Blend(N(HZ, n - 2, 1, 2), O(HZ, n - 1, 1, 2), O(HZ, n - 2, 1, 2), N(HZ, n - 1, 1, 2), t.M(2), t.C(2)));
    // Bottom: level 0.
    EXPECT_EQ(t.At(HX, 1, 1, 0),
              Blend(N(HX, 1, 1, 1), O(HX, 1, 1, 0), O(HX, 1, 1, 1), N(HX, 1, 1, 0), t.M(0), t.C(0)));
    // Top: hx(1, 1, nz − 1) with level nz − 1, not nz.
    EXPECT_EQ(t.At(HX, 1, 1, n - 1),
              Blend(N(HX, 1, 1, n - 2), O(HX, 1, 1, n - 1), O(HX, 1, 1, n - 2), N(HX, 1, 1, n - 1), t.M(n - 1),
                    t.C(n - 1)));

    // Edge x = 0 / y = 0: face 3 blends hz(0, 0, 1) as face 1 left it with
    // hz(0, 1, 1) as face 1 left it.
    const float q = Blend(N(HZ, 1, 0, 1), O(HZ, 0, 0, 1), O(HZ, 1, 0, 1), N(HZ, 0, 0, 1), t.M(1), t.C(1));
    const float u = Blend(N(HZ, 1, 1, 1), O(HZ, 0, 1, 1), O(HZ, 1, 1, 1), N(HZ, 0, 1, 1), t.M(1), t.C(1));
    EXPECT_EQ(t.At(HZ, 0, 1, 1), u);
    EXPECT_EQ(t.At(HZ, 0, 0, 1), Blend(u, O(HZ, 0, 0, 1), O(HZ, 0, 1, 1), q, t.M(1), t.C(1)));

    // Normal components and E untouched.
    EXPECT_EQ(t.At(HX, 0, 1, 1), N(HX, 0, 1, 1));
    EXPECT_EQ(t.At(HZ, 1, 1, 0), N(HZ, 1, 1, 0));
    for (int c = EX; c <= EZ; ++c)
        EXPECT_EQ(t.At(c, 0, 0, 0), N(c, 0, 0, 0));
}

TEST(AbsorbingBoundary, ComponentsOutsideTheBoxStayZero)
{
    // ApplyBoundaryH has no guards: it relies on the zeros outside the box.
    const int nx = 5, ny = 4, nz = 3;
    Bench b(GridOnly(nx, ny, nz));
    b.data.AllocateGrid(nx, ny, nz);
    for (int k = 0; k <= nz; ++k)
        b.data.m_levelAbc[k] = {-0.6f, 0.25f};
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> u(0.5f, 1.5f);
    auto fill = [&] {
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j)
                for (int k = 0; k <= nz; ++k)
                    for (int c = EX; c <= HZ; ++c)
                        Get(b.data.Cell(i, j, k), c) = Outside(c, i, j, k, nx, ny, nz) ? 0.0f : u(gen);
    };
    fill();
    b.engine.SaveFaceHistory();
    fill();
    b.engine.ApplyBoundaryE();
    b.engine.ApplyBoundaryH();
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k)
                for (int c = EX; c <= HZ; ++c)
                    if (Outside(c, i, j, k, nx, ny, nz)) {
                        EXPECT_EQ(Get(b.data.Cell(i, j, k), c), 0.0f)
                            << "component " << c << " at (" << i << ", " << j << ", " << k << ")";
                    }
}

TEST(AbsorbingBoundary, ConstantFieldIsLeftAlone)
{
    // B = (v − v)·m + v and (((v − v)·m + v)·c + v)/(c + 1) = v; with powers
    // of two the weighted mean is exact too.
    const int nx = 5, ny = 4, nz = 3;
    Bench b(GridOnly(nx, ny, nz));
    b.data.AllocateGrid(nx, ny, nz);
    const LevelBoundary levels[] = {
        {-0.69955772f, 0.17677671f}, {-0.6f, 0.25f}, {-0.33333334f, 0.5f}, {-0.33333334f, 0.5f}};
    for (int k = 0; k <= nz; ++k)
        b.data.m_levelAbc[k] = levels[k];
    for (int n = 0; n < b.data.m_cellCount; ++n)
        b.data.m_grid[n] = {1.0f, -2.0f, 0.5f, 4.0f, -0.25f, 8.0f};
    std::vector<FieldCell> before(b.data.m_grid, b.data.m_grid + b.data.m_cellCount);
    b.engine.SaveFaceHistory();
    b.engine.ApplyBoundaryE();
    b.engine.ApplyBoundaryH();
    EXPECT_EQ(std::memcmp(before.data(), b.data.m_grid, before.size() * sizeof(FieldCell)), 0);
}
