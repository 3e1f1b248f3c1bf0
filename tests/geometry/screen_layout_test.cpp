// The view's window as the dialog creates it on a screen, without a window:
// the pixel sizes at the screen's scale, the client rectangle inside the
// sunken frame and the side maps' height of the case.
#include <gtest/gtest.h>

#include "case/aparam.h"
#include "geometry/screen_layout.h"

namespace {

CAParam CaseOf(int nx, int nz)
{
    CAParam p;
    p.m_xCells = nx;
    p.m_yCells = nx;
    p.m_zCells = nz;
    p.m_cellSizeCm = 10;
    p.m_dipoleZ = 7;
    p.m_surfaceHeight = 110;
    p.m_modelHeight = 210;
    return p;
}

TEST(ScreenLayout, SizesClientAndSideHeightForTheScreen)
{
    struct Case {
        int dpi;
        int nx, nz;
        double scale;
        int mapWidth;
        Rect client;
        int sideHeight;
    };
    const Case cases[] = {
        {96, 41, 21, 1.0, 620, {0, 0, 700, 748}, 318},    // 620 * 21 / 41 = 317.6
        {96, 201, 101, 1.0, 620, {0, 0, 700, 748}, 312},  // 620 * 101 / 201 = 311.5
        {144, 41, 21, 1.4, 868, {0, 0, 980, 1046}, 445},  // 868 * 21 / 41 = 444.6
        {100, 41, 21, 1.0, 620, {0, 0, 700, 748}, 318},   // an unlisted resolution is scale 1
    };
    for (const Case& c : cases) {
        const CAParam p = CaseOf(c.nx, c.nz);
        const ScreenLayout s = ScreenLayoutOf(p, c.dpi);
        EXPECT_EQ(s.par.scale, c.scale) << c.dpi;
        EXPECT_EQ(s.par.mapWidth, c.mapWidth) << c.dpi;
        EXPECT_EQ(s.clientRect, c.client) << c.dpi;
        EXPECT_EQ(s.par.sideHeight, c.sideHeight) << c.dpi << " " << c.nx;
        EXPECT_EQ(s.layoutCase, LayoutCaseOf(p)) << c.dpi;
    }
}

TEST(ScreenLayout, TheDefaultScreenIs96Dpi)
{
    const CAParam p = CaseOf(41, 21);
    const ScreenLayout a = ScreenLayoutOf(p);
    const ScreenLayout b = ScreenLayoutOf(p, 96);
    EXPECT_EQ(a.clientRect, b.clientRect);
    EXPECT_EQ(a.par.sideHeight, b.par.sideHeight);
    EXPECT_EQ(a.par.mapWidth, b.par.mapWidth);
}

} // namespace
