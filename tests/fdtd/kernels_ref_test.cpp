// The reference field updates: single components worked by hand, the update
// ranges, and the four worker halves against the whole kernels.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "engine_test_support.h"

using namespace engine_test;

namespace {
enum Comp { EX, EY, EZ, HX, HY, HZ };

float& Get(FieldCell& c, int comp)
{
    float* f[] = {&c.ex, &c.ey, &c.ez, &c.hx, &c.hy, &c.hz};
    return *f[comp];
}

using Node = std::tuple<int, int, int, int>; // component, i, j, k

// A 3 × 3 × 3 grid whose coefficients differ per member and level, so that
// a wrong member or level shows in the result:
// cbX 1+k, cbY 10+k, cbZ 100+k, dbX 1000+k, dbY 2000+k, dbZ 4000+k; ca = da = 0.5.
struct Tiny {
    Tiny() : b(GridOnly(3, 3, 3))
    {
        b.data.AllocateGrid(3, 3, 3);
        for (int k = 0; k <= 3; ++k) {
            LevelCoefficients& c = b.data.m_levelCoef[k];
            c.caX = c.caY = c.caZ = c.daX = c.daY = c.daZ = 0.5f;
            c.cbX = 1.0f + k;
            c.cbY = 10.0f + k;
            c.cbZ = 100.0f + k;
            c.dbX = 1000.0f + k;
            c.dbY = 2000.0f + k;
            c.dbZ = 4000.0f + k;
        }
    }
    // Every component of every node equals `expected`, 0 where not listed.
    void Check(const std::map<Node, float>& expected)
    {
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j)
                for (int k = 0; k <= 3; ++k)
                    for (int comp = EX; comp <= HZ; ++comp) {
                        auto it = expected.find({comp, i, j, k});
                        const float want = it == expected.end() ? 0.0f : it->second;
                        EXPECT_EQ(Get(b.data.Cell(i, j, k), comp), want)
                            << "component " << comp << " at (" << i << ", " << j << ", " << k << ")";
                    }
    }
    Bench b;
};

struct HandCase {
    const char* name;
    int source; // the one non-zero component, value 2 at node (1, 1, 1)
    std::map<Node, float> result;
};
} // namespace

TEST(ReferenceKernels, EUpdateOfOneHComponentByHand)
{
    // ex = cbX(k)(hz(i,j,k) − hz(i,j−1,k) − hy(i,j,k) + hy(i,j,k−1)) + caX·ex, etc.
    const HandCase cases[] = {
        {"hx", HX, {{{EY, 1, 1, 1}, 22}, {{EY, 1, 1, 2}, -24}, {{EZ, 1, 1, 1}, -202}, {{EZ, 1, 2, 1}, 202}}},
        {"hy", HY, {{{EX, 1, 1, 1}, -4}, {{EX, 1, 1, 2}, 6}, {{EZ, 1, 1, 1}, 202}, {{EZ, 2, 1, 1}, -202}}},
        {"hz", HZ, {{{EX, 1, 1, 1}, 4}, {{EX, 1, 2, 1}, -4}, {{EY, 1, 1, 1}, -22}, {{EY, 2, 1, 1}, 22}}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tiny t;
        Get(t.b.data.Cell(1, 1, 1), c.source) = 2.0f;
        t.b.engine.UpdateE();
        std::map<Node, float> expected = c.result;
        expected[{c.source, 1, 1, 1}] = 2.0f; // H is only read
        t.Check(expected);
    }
}

TEST(ReferenceKernels, HUpdateOfOneEComponentByHand)
{
    // hx = dbX(k)(ey(i,j,k+1) − ey(i,j,k) − ez(i,j+1,k) + ez(i,j,k)) + daX·hx, etc.
    const HandCase cases[] = {
        {"ex", EX, {{{HY, 1, 1, 1}, 4002}, {{HY, 1, 1, 0}, -4000}, {{HZ, 1, 1, 1}, -8002}, {{HZ, 1, 0, 1}, 8002}}},
        {"ey", EY, {{{HX, 1, 1, 1}, -2002}, {{HX, 1, 1, 0}, 2000}, {{HZ, 1, 1, 1}, 8002}, {{HZ, 0, 1, 1}, -8002}}},
        {"ez", EZ, {{{HX, 1, 1, 1}, 2002}, {{HX, 1, 0, 1}, -2002}, {{HY, 1, 1, 1}, -4002}, {{HY, 0, 1, 1}, 4002}}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tiny t;
        Get(t.b.data.Cell(1, 1, 1), c.source) = 2.0f;
        t.b.engine.UpdateH();
        std::map<Node, float> expected = c.result;
        expected[{c.source, 1, 1, 1}] = 2.0f; // E is only read
        t.Check(expected);
    }
}

TEST(ReferenceKernels, CurlAndDecayTogether)
{
    // ex(1,1,1) = cbX(1)·(hz − hy) + caX(1)·ex with hz(1,1,1) = 2, hy(1,1,1) = 1, ex = 3.
    Tiny t;
    t.b.data.m_levelCoef[1].caX = 0.25f;
    FieldCell& c = t.b.data.Cell(1, 1, 1);
    c.hz = 2.0f;
    c.hy = 1.0f;
    c.ex = 3.0f;
    t.b.engine.UpdateE();
    EXPECT_EQ(c.ex, 2.0f * (2.0f - 1.0f) + 0.25f * 3.0f);
}

namespace {
// Fills E (or H) with 1 everywhere, including outside the box, the other
// field with 0, and gives each member a level-dependent decay factor.
void FillForDecay(Bench& b, int nx, int ny, int nz, bool electric)
{
    b.data.AllocateGrid(nx, ny, nz);
    for (int n = 0; n < b.data.m_cellCount; ++n) {
        FieldCell& c = b.data.m_grid[n];
        c = electric ? FieldCell{1, 1, 1, 0, 0, 0} : FieldCell{0, 0, 0, 1, 1, 1};
    }
    for (int k = 0; k <= nz; ++k) {
        LevelCoefficients& c = b.data.m_levelCoef[k];
        c = {};
        c.caX = c.daX = 0.5f / (k + 1);
        c.caY = c.daY = 0.25f / (k + 1);
        c.caZ = c.daZ = 0.125f / (k + 1);
        c.cbX = c.cbY = c.cbZ = c.dbX = c.dbY = c.dbZ = 1.0f;
    }
}

struct Range {
    int i0, i1, j0, j1, k0, k1;
    bool Has(int i, int j, int k) const { return i >= i0 && i <= i1 && j >= j0 && j <= j1 && k >= k0 && k <= k1; }
};
} // namespace

TEST(ReferenceKernels, UpdateRangesWithTheOtherFieldZero)
{
    // With the other field zero a kernel only multiplies what it updates by
    // the decay factor of its level; everything else keeps its 1.
    const int nx = 5, ny = 4, nz = 3;
    const struct {
        bool electric;
        int comp;
        Range range;
    } cases[] = {
        {true, EX, {0, nx - 1, 1, ny - 1, 1, nz - 1}},
        {true, EY, {1, nx - 1, 0, ny - 1, 1, nz - 1}},
        {true, EZ, {1, nx - 1, 1, ny - 1, 0, nz - 1}},
        {false, HX, {0, nx, 0, ny - 1, 0, nz - 1}},
        {false, HY, {0, nx - 1, 0, ny, 0, nz - 1}},
        {false, HZ, {0, nx - 1, 0, ny - 1, 0, nz}},
    };
    for (bool electric : {true, false}) {
        Bench b(GridOnly(nx, ny, nz));
        FillForDecay(b, nx, ny, nz, electric);
        if (electric)
            b.engine.UpdateE();
        else
            b.engine.UpdateH();
        for (const auto& c : cases) {
            if (c.electric != electric)
                continue;
            for (int i = 0; i <= nx; ++i)
                for (int j = 0; j <= ny; ++j)
                    for (int k = 0; k <= nz; ++k) {
                        const float f = (c.comp % 3 == 0 ? 0.5f : c.comp % 3 == 1 ? 0.25f : 0.125f) / (k + 1);
                        const float want = c.range.Has(i, j, k) ? f : 1.0f;
                        EXPECT_EQ(Get(b.data.Cell(i, j, k), c.comp), want)
                            << "component " << c.comp << " at (" << i << ", " << j << ", " << k << ")";
                    }
        }
    }
}

TEST(ReferenceKernels, HalfRangesForNx21)
{
    // h = 10: E low covers the ex plane i = 0 and i = 1 … 9, E high 10 … 20,
    // H low 0 … 9, H high 10 … 20 and the hx plane i = 21.
    const int nx = 21, ny = 4, nz = 3;
    const struct {
        const char* name;
        void (CFDTD::*half)();
        bool electric;
        int lo[3], hi[3]; // per component x, y, z: the x indices written
    } cases[] = {
        {"ELow", &CFDTD::WorkerELow, true, {0, 1, 1}, {9, 9, 9}},
        {"EHigh", &CFDTD::WorkerEHigh, true, {10, 10, 10}, {20, 20, 20}},
        {"HLow", &CFDTD::WorkerHLow, false, {0, 0, 0}, {9, 9, 9}},
        {"HHigh", &CFDTD::WorkerHHigh, false, {10, 10, 10}, {21, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(GridOnly(nx, ny, nz));
        FillForDecay(b, nx, ny, nz, c.electric);
        (b.engine.*c.half)();
        for (int m = 0; m < 3; ++m) {
            const int comp = (c.electric ? EX : HX) + m;
            int lo = nx + 1, hi = -1;
            for (int i = 0; i <= nx; ++i)
                for (int j = 0; j <= ny; ++j)
                    for (int k = 0; k <= nz; ++k)
                        if (Get(b.data.Cell(i, j, k), comp) != 1.0f) {
                            lo = std::min(lo, i);
                            hi = std::max(hi, i);
                        }
            EXPECT_EQ(lo, c.lo[m]) << "component " << comp;
            EXPECT_EQ(hi, c.hi[m]) << "component " << comp;
        }
    }
}

namespace {
void FillRandom(CAData& d, int nz, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n = 0; n < d.m_cellCount; ++n)
        d.m_grid[n] = {u(gen), u(gen), u(gen), u(gen), u(gen), u(gen)};
    for (int k = 0; k <= nz; ++k)
        d.m_levelCoef[k] = {u(gen), u(gen), u(gen), u(gen), u(gen), u(gen),
                            u(gen), u(gen), u(gen), u(gen), u(gen), u(gen)};
}
} // namespace

TEST(ReferenceKernels, FourHalvesGiveExactlyTheWholeUpdates)
{
    const int nx = 21, ny = 8, nz = 6;
    Bench whole(GridOnly(nx, ny, nz));
    Bench halves(GridOnly(nx, ny, nz));
    whole.data.AllocateGrid(nx, ny, nz);
    halves.data.AllocateGrid(nx, ny, nz);
    FillRandom(whole.data, nz, 17);
    FillRandom(halves.data, nz, 17);
    ASSERT_TRUE(SameCells(whole.data, halves.data));

    whole.engine.UpdateE();
    whole.engine.UpdateH();
    // The halves of one kernel are independent: any order gives the same.
    halves.engine.WorkerEHigh();
    halves.engine.WorkerELow();
    halves.engine.WorkerHLow();
    halves.engine.WorkerHHigh();
    EXPECT_TRUE(SameCells(whole.data, halves.data));
}

TEST(ReferenceKernels, ZeroFieldStaysZero)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.engine.UpdateE();
    b.engine.UpdateH();
    const auto* bytes = reinterpret_cast<const unsigned char*>(b.data.m_grid);
    size_t nonZero = 0;
    for (size_t n = 0; n < sizeof(FieldCell) * b.data.m_cellCount; ++n)
        nonZero += bytes[n] != 0;
    EXPECT_EQ(nonZero, 0u);
}
