// The printed page's mapping: the square of e x e view units in the
// printable area, on portrait and landscape pages.
#include <gtest/gtest.h>

#include "support/recording_draw_context.h"
#include "view/page_mapping.h"

TEST(PageMapping, SquareFitsSevenEighthsOfTheWidthOrSixSeventhsOfTheHeight)
{
    struct Case {
        int w, h;
        double scale;
        int e;
        Point extent, origin;
        int square;
    };
    const Case cases[] = {
        // A4 portrait at 300 dpi, whole page printable: limited by the width.
        {2480, 3508, 1.0, 800, {2170, 3006}, {310, 233}, 2170},
        // The same page in landscape: limited by 6/7 of the height, the
        // corner still at (W / 8, H / 15).
        {3508, 2480, 1.0, 800, {3069, 2125}, {438, 165}, 2125},
        // A view at 144 dpi: e = 1120 units.
        {4960, 7016, 1.4, 1120, {4340, 6013}, {620, 467}, 4340},
        {1000, 1000, 1.2, 960, {875, 857}, {125, 66}, 857},
    };
    for (const Case& c : cases) {
        const PageMapping m = ComputePageMapping(c.w, c.h, c.scale);
        EXPECT_EQ(m.windowExtent, c.e) << c.w << "x" << c.h;
        EXPECT_EQ(m.viewportExtent, c.extent) << c.w << "x" << c.h;
        EXPECT_EQ(m.viewportOrigin, c.origin) << c.w << "x" << c.h;
        EXPECT_EQ(m.squareExtent, c.square) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(m.DeviceX(0), c.origin.x);
        EXPECT_DOUBLE_EQ(m.DeviceY(c.e), c.origin.y + c.square);
    }
}

TEST(PageMapping, AppliedAsOneIsotropicMapping)
{
    RecordingDrawContext dc;
    ApplyPageMapping(dc, ComputePageMapping(2480, 3508, 1.0));
    ASSERT_EQ(dc.ops.size(), 1u);
    EXPECT_EQ(dc.ops[0].kind, DrawOp::kMapping);
    EXPECT_EQ(dc.ops[0].windowExtent, 800);
    EXPECT_EQ(dc.ops[0].a, (Point{2170, 3006}));
    EXPECT_EQ(dc.ops[0].b, (Point{310, 233}));
}
