// The view's scale for a client area of any size, and the text's resolution
// at that scale.
#include <gtest/gtest.h>

#include "geometry/view_fit.h"

namespace {

// The client area a screen's resolution gives the view is filled at exactly
// that screen's scale, and one a pixel smaller is not.
class FitAtScreenSize : public testing::TestWithParam<int> {};

TEST_P(FitAtScreenSize, IsTheScreensOwnScale)
{
    CWndPar own;
    const Rect client = ClientRectOf(own.WindowRect(GetParam()));
    const ViewSize size = ContentSizeOf(own);
    EXPECT_EQ(size, (ViewSize{client.Width(), client.Height()}));
    EXPECT_EQ(FitScale(client.Width(), client.Height()), own.scale);
    EXPECT_LT(FitScale(client.Width() - 1, client.Height()), own.scale);
    EXPECT_LT(FitScale(client.Width(), client.Height() - 1), own.scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, FitAtScreenSize, testing::Values(96, 120, 144, 168, 192));

TEST(FitScale, IsTheLargestThousandthWhoseFramesFit)
{
    struct Case {
        int width, height;
        double scale;
    };
    const Case cases[] = {
        {700, 748, 1.0},    // the 96 dpi view
        {705, 760, 1.008},  // 625 + 2 * 40 across
        {1400, 748, 1.0},   // the height decides
        {700, 2000, 1.0},   // the width decides
        {1400, 1496, 2.0},  // twice as large both ways
        {455, 487, 0.65},   // the dialog's smallest view at 96 dpi
        {10, 10, kMinFitScale}, // never below the least scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const double s = FitScale(c.width, c.height);
        EXPECT_DOUBLE_EQ(s, c.scale);
        if (s == kMinFitScale)
            continue;
        CWndPar par;
        par.SetScale(s);
        const ViewSize fit = ContentSizeOf(par);
        EXPECT_LE(fit.width, c.width);
        EXPECT_LE(fit.height, c.height);
        par.SetScale(s + 1.0 / kScaleSteps);
        const ViewSize over = ContentSizeOf(par);
        EXPECT_TRUE(over.width > c.width || over.height > c.height);
    }
}

TEST(WndPar, SetScaleGivesTheSizesOfTheScreenWithThatScale)
{
    CWndPar byDpi, byScale;
    byDpi.WindowRect(144);
    byScale.sideHeight = 77;
    byScale.SetScale(1.4);
    EXPECT_EQ(byScale.mapWidth, byDpi.mapWidth);
    EXPECT_EQ(byScale.labelStep, byDpi.labelStep);
    EXPECT_EQ(byScale.boxHalfWidth, byDpi.boxHalfWidth);
    EXPECT_EQ(byScale.margin, byDpi.margin);
    EXPECT_EQ(byScale.sideHeight, 77) << "left as it is";
}

TEST(FontDpiAt, FollowsTheScaleAgainstTheOwnOne)
{
    struct Case {
        int dpi;
        double scale, own;
        int fontDpi;
    };
    const Case cases[] = {
        {96, 1.0, 1.0, 96},  {120, 1.2, 1.2, 120}, {96, 2.0, 1.0, 192},
        {96, 0.65, 1.0, 62}, {120, 0.6, 1.2, 60},  {110, 1.1, 1.0, 121},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontDpiAt(c.dpi, c.scale, c.own), c.fontDpi) << c.dpi << " " << c.scale;
}

TEST(FontDpiAt, StopsShrinkingAtTheLeastFraction)
{
    struct Case {
        int dpi;
        double scale, own, least;
        int fontDpi;
    };
    const Case cases[] = {
        {96, 0.5, 1.0, kMinTextFraction, 62},   // frames below the least text: text as at 0.65
        {96, 0.7, 1.0, kMinTextFraction, 67},   // above it: with the frames
        {144, 0.7, 1.4, kMinTextFraction, 94},  // 0.5 of the own 1.4: as at 0.91
        {96, 1.0, 1.0, kMinTextFraction, 96},   // the own scale
        {96, 2.0, 1.0, kMinTextFraction, 192},  // larger windows are untouched
        {96, 0.5, 1.0, 0.0, 48},                // no least fraction: as before
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontDpiAt(c.dpi, c.scale, c.own, c.least), c.fontDpi) << c.dpi << " " << c.scale;
}

} // namespace
