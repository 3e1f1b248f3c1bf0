// The view's resource descriptions realised as Qt objects: the fonts of the
// design resolve to the installed metric-compatible families at the screen
// sizes, the pens keep their style, width and colour in both modes.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "qt/qt_resources.h"
#include "view/surface_objects.h"
#include "view/resources.h"

TEST(QtResources, FontsResolveToTheInstalledFamiliesAtScreenSizes)
{
    struct Case {
        DrawFont asked;
        const char* family;
        int pixels;  // character height at 96 dpi
        bool bold;
    };
    const Case cases[] = {
        {{"Arial", 100, kWeightBold}, "Liberation Sans", 13, true},
        {{"Arial", 80, kWeightNormal}, "Liberation Sans", 11, false},
        {{"Arial Bold", 80, kWeightNormal}, "Liberation Sans", 11, true},
        {{"Courier New", 80, kWeightNormal}, "Liberation Mono", 11, false},
        {{"Arial", 120, kWeightBold}, "Liberation Sans", 16, true},
    };
    for (const Case& c : cases) {
        const QFont font = RealiseFont(c.asked, 96);
        EXPECT_EQ(font.family(), c.family) << c.asked.face;
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.asked.face << " " << c.asked.pointTenths;
        EXPECT_EQ(font.bold(), c.bold) << c.asked.face;
        // The family is installed: what Qt picks is the family asked for.
        EXPECT_EQ(QFontInfo(font).family(), c.family) << "is fonts-liberation installed?";
    }
    // At 144 dpi a font is as many more pixels as the view's sizes are.
    EXPECT_EQ(RealiseFont({"Arial", 80, kWeightNormal}, 144).pixelSize(), 16);
}

TEST(QtResources, PensInBothModes)
{
    for (int mode : {0, 1}) {
        CResources res;
        res.InitialiseForDialog();
        if (mode) res.SetPresentation(1);
        const QPen grid = RealisePen(ToPen(res.gridPen));
        EXPECT_EQ(grid.style(), Qt::DotLine);
        EXPECT_EQ(grid.color(), QColor(200, 200, 200));
        EXPECT_EQ(grid.width(), mode ? 2 : 1);
        const QPen blue = RealisePen(ToPen(res.bluePen));
        EXPECT_EQ(blue.style(), Qt::SolidLine);
        EXPECT_EQ(blue.color(), QColor(0, 170, 255));
        EXPECT_EQ(blue.width(), mode ? 2 : 1);
        EXPECT_FALSE(blue.isCosmetic()) << "pen widths scale with the page mapping";
        const QPen source = RealisePen(ToPen(res.sourcePen));
        EXPECT_EQ(source.width(), 9);
        EXPECT_EQ(source.capStyle(), Qt::RoundCap);
        EXPECT_EQ(RealiseFont(ToFont(res.labelFont)).bold(), mode == 1);
        EXPECT_EQ(RealiseBrush(ToBrush(res.whiteBrush)).color(), QColor(255, 255, 255));
    }
    EXPECT_EQ(RealisePen({LineStyle::kNone, 0, {}}).style(), Qt::NoPen);
    EXPECT_EQ(RealiseBrush({false, {}}).style(), Qt::NoBrush);
}
