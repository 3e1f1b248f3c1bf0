// The derived values of validated cases: the default case, an odd cell size,
// thin layers and the derived Air layer.
#include <gtest/gtest.h>

#include "case/aparam.h"
#include "case/validate.h"
#include "support/recording_messages.h"

namespace {

// The tests fill this by position: {20, 200, 20, 205} means 20 cells, 200 cm, top at cell 20 and
// at 205 cm.
struct LayerExpect {
    int cells, depth, topCell, topHeight;
};

// The trace puts the layer's name into each failure, as the same four lines serve every layer.
// EXPECT rather than ASSERT lets all four values be reported together.
void ExpectLayer(const CLayer& layer, const LayerExpect& e)
{
    SCOPED_TRACE(layer.m_name);
    EXPECT_EQ(layer.m_cells, e.cells);
    EXPECT_EQ(layer.m_depth, e.depth);
    EXPECT_EQ(layer.m_topCell, e.topCell);
    EXPECT_EQ(layer.m_topHeight, e.topHeight);
}

// Ties the result to the messages: none on success, exactly one on failure. The case is changed in
// place. The caller asserts on the result, because ASSERT macros do not compile in a function that
// returns a value.
bool ValidateQuietly(CAParam& param)
{
    RecordingMessages messages;
    const bool ok = Validate(param, messages);
    EXPECT_EQ(messages.shown.size(), ok ? 0u : 1u);
    EXPECT_TRUE(messages.asked.empty());
    return ok;
}

TEST(ValidateWorkedCase, DefaultCaseYieldsTheWorkedValues)
{
    CAParam param;
    ASSERT_TRUE(ValidateQuietly(param));

    // The single-precision product 10.0f * 0.01f, which is not the same float as 0.1f.
    EXPECT_EQ(param.m_cellSize, 0.099999994f);
    EXPECT_EQ(param.m_xCells, 201);
    EXPECT_EQ(param.m_yCells, 201);
    EXPECT_EQ(param.m_zCells, 101);
    EXPECT_EQ(param.m_modelHeight, 1010);

    ExpectLayer(param.m_layers[kSoil], {20, 200, 20, 205});
    // Cells and heights add up from below: 20 + 11 = 31 and 205 + 110 = 315. The half cell enters
    // once, in the soil's 205, and is carried upwards.
    ExpectLayer(param.m_layers[kSnow0], {11, 110, 31, 315});
    ExpectLayer(param.m_layers[kSnow1], {1, 10, 32, 325});
    ExpectLayer(param.m_layers[kSnow2], {16, 160, 48, 485});
    // The placeholder 510 is replaced by the height left above the snow.
    ExpectLayer(param.m_layers[kAir], {53, 530, 101, 1010});

    EXPECT_EQ(param.m_snowDepth, 280);
    EXPECT_EQ(param.m_surfaceHeight, 485);
    EXPECT_EQ(param.m_burialDepth, 100);
    EXPECT_EQ(param.m_searchElevation, 80);
    EXPECT_EQ(param.m_dipoleX, 100);
    EXPECT_EQ(param.m_dipoleY, 100);
    // Snow top at cell 48, less 100 / 10 cells.
    EXPECT_EQ(param.m_dipoleZ, 38);
    // Counted from the snow surface: 485 + 80. The plane below is 565 / 10, cut to 56.
    EXPECT_EQ(param.m_searchPlaneHeight, 565);
    EXPECT_EQ(param.m_searchPlaneZ, 56);
    EXPECT_EQ(param.m_inclinationRad, 0.0);
}

TEST(ValidateWorkedCase, AbsoluteMaterialValuesAreSinglePrecisionProducts)
{
    CAParam param;
    ASSERT_TRUE(ValidateQuietly(param));
    // In the order of the layer indices, soil first and air last.
    const float epsR[kLayerCount] = {8.0f, 1.5f, 4.0f, 2.0f, 1.0f};
    for (int n = 0; n < kLayerCount; ++n) {
        SCOPED_TRACE(param.m_layers[n].m_name);
        EXPECT_EQ(param.m_layers[n].m_mu, 1.0f * 1.2566371e-6f);
        EXPECT_EQ(param.m_layers[n].m_eps, epsR[n] * 8.854188e-12f);
        EXPECT_EQ(param.m_layers[n].m_sigmaM, 1.0f);
    }
    // The constants are singles: with these values a product with the double
    // constants, rounded afterwards, differs in the last bit.
    CAParam other;
    // The μr of 1 used above could not tell the two apart, since multiplying by 1 rounds nothing.
    other.m_layers[kSnow0].m_muR = 1.5f;
    other.m_layers[kSnow0].m_epsR = 3.3f;
    ASSERT_TRUE(ValidateQuietly(other));
    EXPECT_EQ(other.m_layers[kSnow0].m_mu, 1.5f * 1.2566371e-6f);
    EXPECT_EQ(other.m_layers[kSnow0].m_eps, 3.3f * 8.854188e-12f);
    // Guards the choice of values: if both products were equal, the expectations above would also
    // pass with double constants.
    EXPECT_NE(other.m_layers[kSnow0].m_mu, static_cast<float>(1.5f * 1.2566371e-6));
    EXPECT_NE(other.m_layers[kSnow0].m_eps, static_cast<float>(3.3f * 8.854188e-12));
}

TEST(ValidateWorkedCase, InclinationInRadiansIsComputedInSinglePrecision)
{
    for (int degrees : {1, 30, 45, 73, 90}) {
        SCOPED_TRACE(degrees);
        CAParam param;
        param.m_inclination = degrees;
        ASSERT_TRUE(ValidateQuietly(param));
        // The order matters: multiplying first and dividing afterwards can round differently from
        // a ready-made factor.
        const float single = static_cast<float>(degrees) * 3.1415927f / 180.0f;
        EXPECT_EQ(param.m_inclinationRad, static_cast<double>(single));
        // The trip through float loses nothing only if the double holds a single-precision value.
        EXPECT_EQ(static_cast<double>(static_cast<float>(param.m_inclinationRad)),
                  param.m_inclinationRad);
    }
}

// With an even cell size both halves are equal, so only an odd one shows which is used where: 2
// for rounding layer depths, 3 for heights, burial depth and elevation.
TEST(ValidateWorkedCase, OddCellSizeUsesHalfCellRoundedUpAndTruncatedHalf)
{
    CAParam param;
    param.m_cellSizeCm = 5;       // h = 3, c/2 = 2
    param.m_zCells = 101;         // f = 505
    // Tells the halves apart: with 3 instead of 2 it would be 55 / 5 = 11 cells.
    param.m_layers[kSoil].m_depth = 52;
    // Likewise, with 2 instead of 3 it would be 4 / 5 = 0 cells.
    param.m_burialDepth = 2;
    param.m_searchElevation = 1;
    ASSERT_TRUE(ValidateQuietly(param));

    EXPECT_EQ(param.m_cellSize, 5.0f * 0.01f);
    EXPECT_EQ(param.m_modelHeight, 505);
    // (52 + 2) / 5 = 10 cells; the top height carries the rounded-up half.
    ExpectLayer(param.m_layers[kSoil], {10, 50, 10, 53});
    ExpectLayer(param.m_layers[kSnow0], {22, 110, 32, 163});
    ExpectLayer(param.m_layers[kSnow1], {2, 10, 34, 173});
    ExpectLayer(param.m_layers[kSnow2], {32, 160, 66, 333});
    // Air ends at the model height of 101 * 5 and carries no half cell; 333 + 175 would give 508.
    ExpectLayer(param.m_layers[kAir], {35, 175, 101, 505});
    EXPECT_EQ(param.m_burialDepth, 5);     // 2 + 3 = 5, already on the raster
    EXPECT_EQ(param.m_searchElevation, 0); // 1 + 3 = 4 -> 0
    EXPECT_EQ(param.m_surfaceHeight, 333);
    // 66 - 5 / 5, from the moved burial depth.
    EXPECT_EQ(param.m_dipoleZ, 65);
    EXPECT_EQ(param.m_searchPlaneHeight, 333);
    EXPECT_EQ(param.m_searchPlaneZ, 66);
}

TEST(ValidateWorkedCase, HalfACellRoundsUpButLessVanishes)
{
    struct Row {
        int snow1Depth;
        LayerExpect snow1;
        int snowDepth;
    };
    // With 10 cm cells, (depth + 5) / 10 gives 0, 1, 1, 2 and 0 cells. The snow depth follows as
    // 270 plus the rounded layer.
    const Row rows[] = {
        {4, {0, 0, 31, 315}, 270},  // thinner than half a cell: no cells at all
        {5, {1, 10, 32, 325}, 280}, // exactly half: rounded up
        {14, {1, 10, 32, 325}, 280},
        {15, {2, 20, 33, 335}, 290},
        {0, {0, 0, 31, 315}, 270},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.snow1Depth);
        CAParam param;
        param.m_layers[kSnow1].m_depth = row.snow1Depth;
        ASSERT_TRUE(ValidateQuietly(param));
        ExpectLayer(param.m_layers[kSnow1], row.snow1);
        if (row.snow1.cells == 0) {
            // A vanished layer sits exactly on the one below.
            EXPECT_EQ(param.m_layers[kSnow1].m_topCell, param.m_layers[kSnow0].m_topCell);
            EXPECT_EQ(param.m_layers[kSnow1].m_topHeight, param.m_layers[kSnow0].m_topHeight);
        }
        EXPECT_EQ(param.m_snowDepth, row.snowDepth);
        // However thick Snow 1 comes out, the air has to fill the model to its top.
        EXPECT_EQ(param.m_layers[kAir].m_topCell, param.m_zCells);
        EXPECT_EQ(param.m_layers[kAir].m_depth,
                  param.m_layers[kAir].m_cells * param.m_cellSizeCm);
    }
}

TEST(ValidateWorkedCase, AirIsDerivedWhateverDepthItHeld)
{
    // In a snow layer -50 would be refused and 99999 would break the height limit; for the air
    // neither may matter.
    for (int airDepth : {0, -50, 99999, 510}) {
        SCOPED_TRACE(airDepth);
        CAParam param;
        param.m_layers[kAir].m_depth = airDepth;
        ASSERT_TRUE(ValidateQuietly(param));
        ExpectLayer(param.m_layers[kAir], {53, 530, 101, 1010});
    }
}

TEST(ValidateWorkedCase, RevalidationRecomputesEveryDerivedValue)
{
    CAParam fresh;
    ASSERT_TRUE(ValidateQuietly(fresh));

    // A failure part-way leaves stale derived values behind; fixing the entry
    // and validating again must give the same case as a fresh validation.
    CAParam param;
    param.m_layers[kSnow2].m_depth = 300;
    param.m_inclination = 30;
    param.m_searchElevation = 900;
    // Fails at the search plane: the surface is at 625, which leaves 385 cm for an elevation of
    // 900. By then the heights and the angle have been written.
    EXPECT_FALSE(ValidateQuietly(param));
    // Makes sure that a stale value exists, or the final comparison with 0.0 would prove nothing.
    EXPECT_NE(param.m_inclinationRad, 0.0);
    param.m_layers[kSnow2].m_depth = 160;
    param.m_inclination = 0;
    param.m_searchElevation = 80;
    ASSERT_TRUE(ValidateQuietly(param));
    // Values on the raster map to themselves: (160 + 5) / 10 is 16 cells again.
    ASSERT_TRUE(ValidateQuietly(param)); // and validating twice changes nothing

    for (int n = 0; n < kLayerCount; ++n) {
        SCOPED_TRACE(n);
        ExpectLayer(param.m_layers[n],
                    {fresh.m_layers[n].m_cells, fresh.m_layers[n].m_depth,
                     fresh.m_layers[n].m_topCell, fresh.m_layers[n].m_topHeight});
    }
    EXPECT_EQ(param.m_surfaceHeight, fresh.m_surfaceHeight);
    EXPECT_EQ(param.m_snowDepth, fresh.m_snowDepth);
    EXPECT_EQ(param.m_dipoleZ, fresh.m_dipoleZ);
    EXPECT_EQ(param.m_searchPlaneZ, fresh.m_searchPlaneZ);
    EXPECT_EQ(param.m_inclinationRad, 0.0);
}

} // namespace
