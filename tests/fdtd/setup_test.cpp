// Run set-up: time step, step count, boundary start and the level tables.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.h"

using namespace engine_test;

namespace {
bool TablesAllZero(const CAData& d, int levels)
{
    const auto* c = reinterpret_cast<const unsigned char*>(d.m_levelCoef);
    const auto* b = reinterpret_cast<const unsigned char*>(d.m_levelAbc);
    for (size_t n = 0; n < sizeof(LevelCoefficients) * levels; ++n)
        if (c[n])
            return false;
    for (size_t n = 0; n < sizeof(LevelBoundary) * levels; ++n)
        if (b[n])
            return false;
    return true;
}

// The mean electric pair of two layers, computed independently in double.
void MeanElectric(const CLayer& p, const CLayer& u, double dt, double dx, double& ca, double& cb)
{
    const double eps = (double{p.m_eps} + u.m_eps) * 0.5;
    const double a = dt * (double{p.m_sigma} + u.m_sigma) * 0.5 / (double{p.m_eps} + u.m_eps);
    ca = (1 - a) / (1 + a);
    cb = dt / (eps * dx) / (1 + a);
}
} // namespace

TEST(RunSetup, DefaultCaseTiming)
{
    Bench b(DefaultCase());
    b.engine.m_step = 7;
    ASSERT_TRUE(b.engine.Setup());
    EXPECT_TRUE(b.messages.shown.empty());
    EXPECT_EQ(b.param.m_stepCount, 612);
    EXPECT_EQ(b.data.m_abcStart, 36);
    EXPECT_EQ(b.data.m_dt, 1.6678205e-10f);
    EXPECT_EQ(b.engine.m_step, 0);
    ASSERT_NE(b.data.m_grid, nullptr);
    EXPECT_EQ(b.data.m_cellCount, 202 * 202 * 102);
    EXPECT_FALSE(b.data.m_valid);
}

TEST(RunSetup, StepCountGrowsAboveSeventyFiveDegrees)
{
    const struct {
        int inclination;
        int steps;
    } cases[] = {{0, 612}, {45, 612}, {75, 612}, {80, 816}, {90, 1224}};
    for (const auto& c : cases) {
        Bench b(DefaultCase(c.inclination));
        ASSERT_TRUE(b.engine.Setup());
        EXPECT_EQ(b.param.m_stepCount, c.steps) << c.inclination << "°";
        EXPECT_EQ(b.data.m_abcStart, 36) << c.inclination << "°";
    }
}

TEST(RunSetup, BoundaryStartFollowsTheDipolesReach)
{
    // 41 × 41 × 21, surface height 135: the reach is the distance to the top
    // while the dipole is below level 10, else the distance to the bottom.
    const struct {
        int burial;
        int dipoleZ;
        int abcStart; // nz − reach − 3
    } cases[] = {{80, 5, 3}, {50, 8, 6}, {10, 12, 6}, {0, 13, 5}};
    for (const auto& c : cases) {
        Bench b(SmallCase(0, c.burial));
        ASSERT_EQ(b.param.m_dipoleZ, c.dipoleZ);
        ASSERT_TRUE(b.engine.Setup());
        EXPECT_EQ(b.data.m_abcStart, c.abcStart) << "burial " << c.burial;
    }
}

TEST(RunSetup, NegativeBoundaryStartIsRefusedWithTwoMessages)
{
    // Dipole on level 1 of a 21-level model: reach 19, boundary start −1.
    CAParam p = SmallCase();
    p.m_layers[kSoil].m_topCell = 1;
    p.m_dipoleZ = 1;
    Bench b(p);
    b.data.AllocateGrid(3, 3, 3);
    b.data.m_valid = true;
    EXPECT_FALSE(b.engine.Setup());
    ASSERT_EQ(b.messages.shown.size(), 2u);
    EXPECT_EQ(b.messages.shown[0], "The number of ABC steps is < 0.");
    EXPECT_EQ(b.messages.shown[1], "Calculating timing parameters failed.");
    // The grid is fresh and stays allocated; time step and step count are
    // written, the tables are not.
    ASSERT_NE(b.data.m_grid, nullptr);
    EXPECT_EQ(b.data.m_cellCount, 42 * 42 * 22);
    EXPECT_FALSE(b.data.m_valid);
    EXPECT_EQ(b.data.m_abcStart, -1);
    EXPECT_EQ(b.data.m_dt, b.param.m_cellSize / 599584896.0f);
    EXPECT_GT(b.param.m_stepCount, 0);
    EXPECT_TRUE(TablesAllZero(b.data, 22));
}

TEST(RunSetup, DefaultLevelTable)
{
    Bench b(DefaultCase());
    ASSERT_TRUE(b.engine.Setup());
    const LevelCoefficients* c = b.data.m_levelCoef;

    // Soil (level 0) and Air (level 101), in single precision.
    EXPECT_EQ(c[0].caX, 0.9997645f);
    EXPECT_EQ(c[0].cbX, 23.542871f);
    EXPECT_EQ(c[0].daX, 0.99986726f);
    EXPECT_EQ(c[0].dbX, 0.0013271213f);
    EXPECT_EQ(c[101].caX, 1.0f);
    EXPECT_EQ(c[101].cbX, 188.36516f);

    // The owner of every level, read from the z members (never averaged):
    // a layer's top level holds that layer.
    struct Band {
        int first, last, layer;
    };
    const Band bands[] = {{0, 20, kSoil}, {21, 31, kSnow0}, {32, 32, kSnow1}, {33, 48, kSnow2}, {49, 101, kAir}};
    const int interfaces[] = {20, 31, 32, 48};
    for (const Band& band : bands) {
        const LevelCoefficients& ref = c[band.last];
        for (int k = band.first; k <= band.last; ++k) {
            EXPECT_EQ(c[k].caZ, ref.caZ) << k;
            EXPECT_EQ(c[k].cbZ, ref.cbZ) << k;
            bool atInterface = false;
            for (int t : interfaces)
                atInterface |= k == t;
            if (!atInterface) {
                EXPECT_EQ(c[k].caX, c[k].caZ) << k;
                EXPECT_EQ(c[k].caY, c[k].caZ) << k;
                EXPECT_EQ(c[k].cbX, c[k].cbZ) << k;
                EXPECT_EQ(c[k].cbY, c[k].cbZ) << k;
            }
        }
        if (band.first > 0) {
            EXPECT_NE(c[band.first].cbZ, c[band.first - 1].cbZ) << band.first;
        }
    }
    EXPECT_EQ(c[0].caZ, 0.9997645f);
    EXPECT_EQ(c[101].cbZ, 188.36516f);

    // The interface levels carry the mean of the two layers in x and y.
    const CLayer* L = b.param.m_layers;
    const struct {
        int level;
        int lower, upper;
    } means[] = {{20, kSoil, kSnow0}, {31, kSnow0, kSnow1}, {32, kSnow1, kSnow2}, {48, kSnow2, kAir}};
    for (const auto& m : means) {
        double ca, cb;
        MeanElectric(L[m.lower], L[m.upper], b.data.m_dt, b.param.m_cellSize, ca, cb);
        EXPECT_NEAR(c[m.level].caX, ca, 1e-6) << m.level;
        EXPECT_NEAR(c[m.level].cbX, cb, cb * 1e-6) << m.level;
        EXPECT_EQ(c[m.level].caY, c[m.level].caX) << m.level;
        EXPECT_EQ(c[m.level].cbY, c[m.level].cbX) << m.level;
        EXPECT_NE(c[m.level].cbX, c[m.level].cbZ) << m.level;
    }

    // μr = 1 and σm = 1 everywhere: the averaged magnetic pair (level t − 1)
    // equals the plain one, so every level has the Soil's magnetic values.
    for (int k = 0; k <= 101; ++k) {
        for (float da : {c[k].daX, c[k].daY, c[k].daZ})
            EXPECT_EQ(da, 0.99986726f) << k;
        for (float db : {c[k].dbX, c[k].dbY, c[k].dbZ})
            EXPECT_EQ(db, 0.0013271213f) << k;
    }
}

TEST(RunSetup, InterfaceOfEqualLayersKeepsThePlainValues)
{
    // The mean of two equal layers must reproduce the plain values to the
    // bit: (dt·σ + dt·σ)·0.5/(ε + ε) = dt·σ/(ε + ε) and (ε + ε)·0.5 = ε.
    CAParam p = DefaultCase();
    CLayer& soil = p.m_layers[kSoil];
    CLayer& snow = p.m_layers[kSnow0];
    snow.m_eps = soil.m_eps;
    snow.m_epsR = soil.m_epsR;
    snow.m_sigma = soil.m_sigma;
    snow.m_mu = 3.0f * soil.m_mu; // a different μ: the magnetic pair at level 19 changes
    Bench b(p);
    ASSERT_TRUE(b.engine.Setup());
    const LevelCoefficients* c = b.data.m_levelCoef;
    EXPECT_EQ(c[20].caX, c[0].caX);
    EXPECT_EQ(c[20].cbX, c[0].cbX);
    EXPECT_EQ(c[20].caY, c[0].caY);
    EXPECT_EQ(c[20].cbY, c[0].cbY);
    // Magnetic mean at t − 1 = 19 only, x and y only.
    EXPECT_NE(c[19].dbX, c[18].dbX);
    EXPECT_EQ(c[19].dbY, c[19].dbX);
    EXPECT_EQ(c[19].dbZ, c[18].dbZ);
    EXPECT_EQ(c[20].dbX, c[18].dbX);
    const double dt = b.data.m_dt, dx = b.param.m_cellSize;
    const double muSum = double{soil.m_mu} + snow.m_mu;
    const double bm = 2.0 * 0.5 * dt / muSum;
    EXPECT_NEAR(c[19].dbX, dt / (muSum * 0.5 * dx) / (1 + bm), 1e-6 * c[19].dbX);
    EXPECT_NEAR(c[19].daX, (1 - bm) / (1 + bm), 1e-7);
}

TEST(RunSetup, AbsentLayerIsSkipped)
{
    // Snow 1 thinner than half a cell: 0 cells, no levels of its own; the
    // Snow 0 / Snow 2 interface lies on Snow 0's top.
    CAParam p;
    p.m_layers[kSnow1].m_depth = 4;
    RecordingMessages m;
    ASSERT_TRUE(Validate(p, m));
    ASSERT_EQ(p.m_layers[kSnow1].m_depth, 0);
    ASSERT_EQ(p.m_layers[kSnow0].m_topCell, 31);
    ASSERT_EQ(p.m_layers[kSnow2].m_topCell, 47);
    Bench b(p);
    ASSERT_TRUE(b.engine.Setup());
    const LevelCoefficients* c = b.data.m_levelCoef;
    for (int k = 32; k <= 47; ++k)
        EXPECT_EQ(c[k].cbZ, c[40].cbZ) << k;
    EXPECT_NE(c[31].cbZ, c[32].cbZ);
    double ca, cb;
    MeanElectric(p.m_layers[kSnow0], p.m_layers[kSnow2], b.data.m_dt, p.m_cellSize, ca, cb);
    EXPECT_NEAR(c[31].cbX, cb, cb * 1e-6);
    const LevelBoundary* abc = b.data.m_levelAbc;
    EXPECT_EQ(abc[30].courant, abc[20].courant);  // Snow 0
    EXPECT_EQ(abc[31].courant, abc[32].courant);  // Snow 2 from level 31 up
    EXPECT_NE(abc[31].courant, abc[30].courant);
}

TEST(RunSetup, DefaultBoundaryTable)
{
    Bench b(DefaultCase());
    ASSERT_TRUE(b.engine.Setup());
    const LevelBoundary* abc = b.data.m_levelAbc;
    const struct {
        int first, last;
        float mur, courant;
    } bands[] = {
        {0, 19, -0.69955772f, 0.17677671f}, // Soil, εr 8
        {31, 31, -0.6f, 0.25f},             // Snow 1, εr 4
        {48, 101, -0.33333334f, 0.5f},      // Air
    };
    for (const auto& band : bands)
        for (int k = band.first; k <= band.last; ++k) {
            EXPECT_EQ(abc[k].mur, band.mur) << k;
            EXPECT_EQ(abc[k].courant, band.courant) << k;
        }
    // Snow 0 (20 … 30) and Snow 2 (32 … 47) between them.
    for (int k = 20; k <= 30; ++k)
        EXPECT_EQ(abc[k].courant, abc[20].courant) << k;
    for (int k = 32; k <= 47; ++k)
        EXPECT_EQ(abc[k].courant, abc[32].courant) << k;
    EXPECT_NEAR(abc[20].courant, 0.5 / std::sqrt(1.5), 1e-6);
    EXPECT_NEAR(abc[32].courant, 0.5 / std::sqrt(2.0), 1e-6);
}

TEST(RunSetup, DiscardsThePreviousResult)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.data.m_grid[5].hz = 1.0f;
    b.data.m_valid = true;
    ASSERT_TRUE(b.engine.Setup());
    EXPECT_FALSE(b.data.m_valid);
    EXPECT_EQ(b.data.m_grid[5].hz, 0.0f);
}

// Every material value that validation lets through, at the ends of its
// range and side by side at the interfaces, gives finite coefficients: no
// NaN or infinity from a file can reach the field update.
TEST(RunSetup, TablesStayFiniteAtTheEndsOfEveryAcceptedRange)
{
    struct Material {
        float muR, epsR, sigma, sigmaM;
    };
    const Material low{1.0f, 1.0f, 1.0e-10f, 0.0f};
    const Material high{5.0f, 10.0f, 1.0e-3f, 1.0e30f};
    const Material lowAir{1.0f, 1.0f, 0.0f, 0.0f};
    const struct {
        const char* name;
        Material soil, snow, air;
    } cases[] = {
        {"all high", high, high, high},
        {"all low", low, low, lowAir},
        {"high under low", high, low, lowAir},
        {"low under high", low, high, high},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAParam p = SmallCase();
        for (int n = 0; n < kLayerCount; ++n) {
            const Material& m = n == kSoil ? c.soil : n == kAir ? c.air : c.snow;
            CLayer& layer = p.m_layers[n];
            layer.m_muR = m.muR;
            layer.m_epsR = m.epsR;
            layer.m_sigma = m.sigma;
            layer.m_sigmaM = m.sigmaM;
        }
        RecordingMessages messages;
        ASSERT_TRUE(Validate(p, messages)) << messages.shown.front();
        Bench b(p);
        ASSERT_TRUE(b.engine.Setup());
        const float* coef = reinterpret_cast<const float*>(b.data.m_levelCoef);
        for (size_t n = 0; n < (p.m_zCells + 1) * sizeof(LevelCoefficients) / sizeof(float); ++n)
            ASSERT_TRUE(std::isfinite(coef[n])) << "level " << n / 12 << ", member " << n % 12;
        const float* abc = reinterpret_cast<const float*>(b.data.m_levelAbc);
        for (size_t n = 0; n < (p.m_zCells + 1) * 2u; ++n)
            ASSERT_TRUE(std::isfinite(abc[n])) << "level " << n / 2;
    }
}
