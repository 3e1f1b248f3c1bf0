// The view's pixel sizes at the screen resolutions, the window rectangle and
// the frames of the three planes for the default case.
#include <gtest/gtest.h>

#include "geometry/layout.h"
#include "geometry/wnd_par.h"
#include "view_test_support.h"

namespace {

// Checks the chain that turns a screen resolution and a case into pixel frames. WindowRect stores
// the scale and the scaled sizes in CWndPar, SetSideHeight derives the side map height from the
// map width and the cell counts, and ComputeLayout places maps, axes and graphs from both. The
// calls must come in that order, since the later ones read what the earlier ones stored. A fresh
// CWndPar already has the base sizes, so tests at 96 dpi may leave out WindowRect. Expected pixels
// are literals, so a change in rounding shows up as a failure.
struct DpiCase {
    int dpi;
    double scale;
    int margin, mapSize, leftMargin, labelStep, arrowHalf, boxHalfHeight;
    Rect window;
};

class WindowRectAtDpi : public testing::TestWithParam<DpiCase> {};

// Sizes are base values times the scale, rounded to the nearest pixel: a label step of 16 * 1.8 =
// 28.8 gives 29, a box half height of 32 * 1.2 = 38.4 gives 38.
TEST_P(WindowRectAtDpi, ScalesEverySizeAndPlacesTheView)
{
    const DpiCase& e = GetParam();
    CWndPar par;
    // The sizes compared below are the ones this call leaves in par, so it has to run before any
    // of them is read.
    const Rect r = par.WindowRect(e.dpi);
    EXPECT_DOUBLE_EQ(par.scale, e.scale);
    EXPECT_EQ(par.margin, e.margin);
    EXPECT_EQ(par.mapWidth, e.mapSize);
    EXPECT_EQ(par.mapHeight, e.mapSize);
    EXPECT_EQ(par.leftMargin, e.leftMargin);
    // The top margin has no column of its own in the table because it equals the left one at these
    // resolutions.
    EXPECT_EQ(par.topMargin, e.leftMargin);
    EXPECT_EQ(par.labelStep, e.labelStep);
    EXPECT_EQ(par.arrowHalf, e.arrowHalf);
    EXPECT_EQ(par.boxHalfHeight, e.boxHalfHeight);
    EXPECT_EQ(r, e.window);
}

// The window heights add up rounded parts instead of scaling the total. At 192 dpi, 72 + 3 * 29 +
// 1116 + 72 = 1347, plus 4 for the frame, is 1414 - 63; scaling 748 by 1.8 would give 1346.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowRectAtDpi,
    testing::Values(
        // Any resolution but the four named ones keeps the base sizes.
        DpiCase{96, 1.0, 35, 620, 40, 16, 3, 32, Rect{35, 35, 739, 787}},
        DpiCase{72, 1.0, 35, 620, 40, 16, 3, 32, Rect{35, 35, 739, 787}},
        DpiCase{144, 1.4, 49, 868, 56, 22, 4, 45, Rect{49, 49, 1033, 1099}},
        DpiCase{120, 1.2, 42, 744, 48, 19, 4, 38, Rect{42, 42, 886, 943}},
        DpiCase{192, 1.8, 63, 1116, 72, 29, 5, 58, Rect{63, 63, 1327, 1414}}));

// Ties the fixed client rectangle of the test support to the computed window, so the layouts
// tested with it are those of a real 96 dpi view.
TEST(WndPar, ClientAreaAt96DpiIsThatOfTheCommandLine)
{
    CWndPar par;
    EXPECT_EQ(ClientRectOf(par.WindowRect(96)), view_test::ClientRect96());
}

TEST(WndPar, SideHeightMakesCellsAsTallAsOnTheHorizontalMap)
{
    CWndPar par;
    par.SetSideHeight(201, 101);
    // 620 * 101 / 201 = 311.54, rounded to the nearest pixel.
    EXPECT_EQ(par.sideHeight, 312);
    par.SetSideHeight(41, 21);
    EXPECT_EQ(par.sideHeight, 318); // 620 * 21 / 41 = 317.56
    par.SetSideHeight(0, 21);       // no usable case: the last height stays
    EXPECT_EQ(par.sideHeight, 318);
}

// Lays out the default case once per test at the base scale, for the tests that read single planes
// from it.
class DefaultLayout : public testing::Test {
protected:
    void SetUp() override
    {
        const CAParam param = view_test::DefaultCase();
        // Has to precede ComputeLayout, which takes the height of both side maps from par.
        par.SetSideHeight(param.m_xCells, param.m_zCells);
        ComputeLayout(view_test::ClientRect96(), par, LayoutCaseOf(param), layout);
    }
    CWndPar par;
    PlaneLayouts layout;
};

TEST_F(DefaultLayout, HorizontalMapIsCentredOnTheSource)
{
    const MapFrame& m = layout[kPlaneXY].map;
    EXPECT_EQ(m.rect, (Rect{40, 88, 660, 708}));
    EXPECT_EQ(m.origin, (Point{40, 708}));
    // The source is in the middle of the map: 40 + 620 / 2 across and 708 - 620 / 2 down, as y
    // pixels grow downwards.
    EXPECT_EQ(m.source, (Point{350, 398}));
    EXPECT_DOUBLE_EQ(m.sourceF.x, 350.0);
    EXPECT_DOUBLE_EQ(m.sourceF.y, 398.0);
    // 200 cell edges of 10 cm over 620 * 200 / 201 pixels.
    for (const AxisData* a : {&m.hAxis, &m.vAxis}) {
        EXPECT_EQ(a->anchor, m.source);
        EXPECT_EQ(a->length, 617);
        EXPECT_EQ(a->ticks, 10);
        EXPECT_DOUBLE_EQ(a->extent, 20.0);
    }
    EXPECT_EQ(m.hAxis.label, "x");
    EXPECT_EQ(m.vAxis.label, "y");
    EXPECT_DOUBLE_EQ(m.pixelsPerCell, 620.0 / 201);
    EXPECT_EQ(m.hCells, 201);
    EXPECT_EQ(m.vCells, 201);
    // A quarter of the axis length, 617 / 4 = 154.25; the side maps below get 309 / 4 = 77.25,
    // hence 77.
    EXPECT_EQ(m.ringRadius, 154);
}

TEST_F(DefaultLayout, SideMapsStandAtTheBottomWithTheSourceInTheMiddleOfItsCell)
{
    for (int plane : {kPlaneXZ, kPlaneYZ}) {
        SCOPED_TRACE(plane);
        const MapFrame& m = layout[plane].map;
        EXPECT_EQ(m.rect, (Rect{40, 396, 660, 708}));
        // Dipole level 38 of 101: 312 * 38.5 / 101 = 118.93 pixels up.
        EXPECT_EQ(m.source, (Point{350, 589}));
        EXPECT_DOUBLE_EQ(m.sourceF.y, 708 - 312 * 38.5 / 101);
        // The axes cross at the snow surface, 485 of 1010 cm up.
        EXPECT_EQ(m.hAxis.anchor, (Point{350, 558}));
        // 312 * 485 / 1010 = 149.82 pixels above the bottom edge at 708 gives 558, so here the
        // axes do not cross at the source as they do on the horizontal map.
        EXPECT_EQ(m.vAxis.anchor, (Point{350, 558}));
        EXPECT_EQ(m.hAxis.label, plane == kPlaneXZ ? "x" : "y");
        EXPECT_EQ(m.vAxis.label, "z");
        EXPECT_EQ(m.vAxis.length, 309); // 312 * 100 / 101
        EXPECT_DOUBLE_EQ(m.vAxis.extent, 10.0);
        EXPECT_EQ(m.hCells, 201);
        EXPECT_EQ(m.vCells, 101);
        EXPECT_DOUBLE_EQ(m.height, 312.0);
        EXPECT_EQ(m.ringRadius, 77);
    }
}

TEST_F(DefaultLayout, ProfileGraphsShareTheScaleOfTheirMaps)
{
    EXPECT_EQ(layout[kPlaneXY].profile.rect, Rect{}); // the horizontal plane has no graph
    for (int plane : {kPlaneXZ, kPlaneYZ}) {
        SCOPED_TRACE(plane);
        const ProfileFrame& f = layout[plane].profile;
        const MapFrame& m = layout[plane].map;
        EXPECT_EQ(f.rect, (Rect{40, 89, 660, 321}));
        EXPECT_EQ(f.origin, (Point{40, 321}));
        // Just x is compared: graph and map stand one above the other, and a position along the
        // line must fall on the same pixel column in both.
        EXPECT_EQ(f.hAxis.anchor.x, m.hAxis.anchor.x);
        EXPECT_EQ(f.hAxis.length, m.hAxis.length);
        EXPECT_EQ(f.hAxis.ticks, m.hAxis.ticks);
        EXPECT_DOUBLE_EQ(f.hAxis.extent, m.hAxis.extent);
        EXPECT_EQ(f.hAxis.label, m.hAxis.label);
        EXPECT_EQ(f.vAxis.label, "H");
        // Three eighths of the map width, 620 * 3 / 8 = 232.5, with the fraction dropped.
        EXPECT_EQ(f.vAxis.length, 232);
        EXPECT_EQ(f.vAxis.ticks, 4);
        EXPECT_DOUBLE_EQ(f.vAxis.extent, 1.0);
    }
}

TEST(Layout, ScaledScreenAndShiftedClientMoveEveryFrame)
{
    const CAParam param = view_test::SmallCase();
    CWndPar par;
    // Called for its effect on par; without it the side height would come from the base map width
    // of 620.
    par.WindowRect(144);
    par.SetSideHeight(param.m_xCells, param.m_zCells);
    EXPECT_EQ(par.sideHeight, 445); // 868 * 21 / 41 = 444.6
    PlaneLayouts layout;
    ComputeLayout(Rect{10, 0, 990, 1046}, par, LayoutCaseOf(param), layout);
    const MapFrame& xy = layout[kPlaneXY].map;
    // The client's left edge at 10 shifts the frame: 10 + 56 = 66, and 66 + 868 = 934.
    EXPECT_EQ(xy.rect, (Rect{66, 122, 934, 990}));
    EXPECT_EQ(xy.hAxis.length, 847); // 868 * 40 / 41 = 846.8
    EXPECT_DOUBLE_EQ(xy.hAxis.extent, 4.0);
    const MapFrame& xz = layout[kPlaneXZ].map;
    EXPECT_EQ(xz.rect, (Rect{66, 545, 934, 990}));
    // Level 8 of 21: 445 * 8.5 / 21 = 180.12; surface 135 of 210 cm: 286.07.
    EXPECT_EQ(xz.source, (Point{500, 810}));
    EXPECT_EQ(xz.hAxis.anchor, (Point{500, 704}));
    // Profile base line 5/8 of 868 (542) and the bottom margin up.
    EXPECT_EQ(layout[kPlaneXZ].profile.rect, (Rect{66, 1046 - 542 - 56 - 325, 934, 448}));
}

TEST(Layout, AnUnusableCaseLeavesEveryFrameEmpty)
{
    CWndPar par;
    PlaneLayouts layout;
    // A leftover from an earlier layout, to show that an unusable case clears old frames instead
    // of keeping them.
    layout[kPlaneXY].map.hCells = 5;
    ComputeLayout(view_test::ClientRect96(), par, LayoutCase{}, layout);
    EXPECT_EQ(layout[kPlaneXY].map.hCells, 0);
    EXPECT_EQ(layout[kPlaneXZ].map.rect, Rect{});
}

} // namespace
