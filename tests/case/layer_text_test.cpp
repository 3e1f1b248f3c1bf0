// The layer texts as the dialog shows and reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "support/recording_messages.h"

namespace {

// Permeability and permittivity are written with three fixed decimals, conductivity in exponent
// form with three, since its values span many powers of ten: 5.000e-08 would be 0.000 in the fixed
// form.
TEST(LayerText, DefaultCaseTexts)
{
    CAParam param;
    FormatLayerTexts(param);
    struct Row {
        int layer;
        const char *mu, *eps, *sigma;
    };
    const Row rows[] = {
        {kSoil, "1.000", "8.000", "1.000e-04"},
        {kSnow0, "1.000", "1.500", "5.000e-08"},
        {kSnow1, "1.000", "4.000", "1.000e-06"},
        {kSnow2, "1.000", "2.000", "1.000e-10"},
        {kAir, "1.000", "1.000", "0.000e+00"},
    };
    for (const Row& row : rows) {
        const CLayer& layer = param.m_layers[row.layer];
        SCOPED_TRACE(layer.m_name);
        EXPECT_EQ(layer.m_muText, row.mu);
        EXPECT_EQ(layer.m_epsText, row.eps);
        EXPECT_EQ(layer.m_sigmaText, row.sigma);
    }
}

// Exact equality holds because the default values need no more digits than the texts carry. A
// default with more digits would come back changed after being shown and read once.
TEST(LayerText, DefaultTextsReadBackToTheDefaultNumbers)
{
    const CAParam defaults;
    CAParam param;
    FormatLayerTexts(param);
    ParseLayerTexts(param);
    for (int n = 0; n < kLayerCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(param.m_layers[n].m_muR, defaults.m_layers[n].m_muR);
        EXPECT_EQ(param.m_layers[n].m_epsR, defaults.m_layers[n].m_epsR);
        EXPECT_EQ(param.m_layers[n].m_sigma, defaults.m_layers[n].m_sigma);
    }
}

// Reading takes the longest number at the front and ignores the rest: "2,5" ends at the comma and
// gives 2, "  1.7 F/m" gives 1.7, and "abc" has no number and gives 0. 1e400 is too large and
// becomes infinity; reading neither clamps nor refuses it.
TEST(LayerText, TextsAreReadLikeAtofIntoSingles)
{
    CAParam param;
    FormatLayerTexts(param);
    param.m_layers[kSnow1].m_muText = "2,5";
    param.m_layers[kSnow0].m_epsText = "  1.7 F/m";
    param.m_layers[kSnow2].m_sigmaText = "abc";
    param.m_layers[kSoil].m_sigmaText = "3.3e-5";
    param.m_layers[kSoil].m_epsText = "1e400";
    ParseLayerTexts(param);
    EXPECT_EQ(param.m_layers[kSnow1].m_muR, 2.0f);
    EXPECT_EQ(param.m_layers[kSnow0].m_epsR, 1.7f);
    EXPECT_EQ(param.m_layers[kSnow2].m_sigma, 0.0f);
    EXPECT_EQ(param.m_layers[kSoil].m_sigma, 3.3e-5f);
    EXPECT_TRUE(std::isinf(param.m_layers[kSoil].m_epsR));
}

TEST(LayerText, CommaEntryIsShownAsWholeNumberAfterValidation)
{
    CAParam param;
    FormatLayerTexts(param);
    param.m_layers[kSnow1].m_muText = "2,5";
    // The order is that of an entry: the text becomes a number, the number is validated, and the
    // text is written anew from it. Only the last step shows the user that the comma cut the entry
    // down to 2.
    ParseLayerTexts(param);
    RecordingMessages messages;
    ASSERT_TRUE(Validate(param, messages));
    FormatLayerTexts(param);
    EXPECT_EQ(param.m_layers[kSnow1].m_muText, "2.000");
    EXPECT_EQ(param.m_layers[kSnow1].m_mu, 2.0f * 1.2566371e-6f);
}

TEST(LayerText, NonNumberBecomesZeroAndValidationRefusesIt)
{
    CAParam param;
    FormatLayerTexts(param);
    param.m_layers[kSnow2].m_epsText = "x";
    // "x" reads as 0, which lies below the lower bound of 1.0, so it is the range check that
    // catches an entry without a number.
    ParseLayerTexts(param);
    RecordingMessages messages;
    EXPECT_FALSE(Validate(param, messages));
    // Stops here if there is no message, since front() of an empty vector is undefined.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(), "1.0 <= Snow 2 εr <= 10.0");
}

} // namespace
