// The view's texts on a recording surface: the plane title, the read-out
// boxes of the two drags and the printed parameter block.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_test_support.h"

using namespace draw_test;

namespace {

// The map pixel at the centre of cell (a, b) of the current map.
Point CellCentre(const MapFrame& m, int a, int b)
{
    return {static_cast<int>(m.rect.left + (a + 0.5) * m.width / m.hCells),
            static_cast<int>(m.rect.bottom - (b + 0.5) * m.height / m.vCells)};
}

// A small case whose grid holds a field: the validated case's grid, zero
// but for the cells the tests set.
struct GridView : View {
    GridView(int plane = kPlaneXY) : View(view_test::SmallCase(), plane)
    {
        EXPECT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
        data.m_valid = true;
    }
};

}  // namespace

TEST(DrawTitle, TextByViewPlane)
{
    struct Case {
        int plane;
        const char* text;
    };
    const Case cases[] = {{0, "X - Y Plane"}, {1, "X - Z Plane"}, {2, "Y - Z Plane"},
                          {3, "X - Y Plane"}, {4, "illegal plane: 4"}, {17, "illegal plane: 17"}};
    for (const Case& c : cases) {
        View v;
        v.param.m_viewPlane = c.plane;
        v.wnd.DrawTitle(v.dc);
        const auto texts = v.dc.Of(DrawOp::kText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        // Centred at (350, 40): half width nearest((620 / 6) * 1.0) = 103, half height 15.
        EXPECT_EQ(texts[0].box, (Rect{247, 25, 453, 55}));
        EXPECT_EQ(texts[0].flags, kTextCenter);
        EXPECT_EQ(texts[0].font, ToFont(v.res.titleFont));
    }
}

TEST(DrawReadout, BoxStandsLeftOfTheCursorRightOfTheSource)
{
    struct Case {
        int x;
        int left;
    };
    // Source at x = 350; g = 20, half width 60.
    const Case cases[] = {{351, 351 - 80}, {600, 520}, {350, 370}, {100, 120}};
    for (const Case& c : cases) {
        View v;
        v.wnd.m_mouse = {c.x, 300};
        v.wnd.DrawCellReadout(v.dc);
        EXPECT_EQ(v.wnd.m_readoutRect, (Rect{c.left, 292, c.left + 120, 292 + 64})) << c.x;
        ASSERT_EQ(v.dc.Of(DrawOp::kText).size(), 1u);
        EXPECT_EQ(v.dc.Of(DrawOp::kText)[0].box, v.wnd.m_readoutRect);
    }
}

TEST(DrawReadout, ProbeWithoutAGridShowsTheCellIndicesOnly)
{
    struct Case {
        int plane;
        const char* text;
    };
    // Small case: 41 cells, dipole at (20, 20, 8), search plane at level 16.
    const Case cases[] = {{kPlaneXY, "x: 30  y: 25"}, {kPlaneXZ, "x: 30  z: 5"}, {kPlaneYZ, "y: 30  z: 5"}};
    for (const Case& c : cases) {
        View v(view_test::SmallCase(), c.plane);
        v.wnd.m_mouse = CellCentre(v.Map(), 30, c.plane == kPlaneXY ? 25 : 5);
        v.wnd.DrawProbe(v.dc);
        ASSERT_TRUE(v.dc.FindText(c.text)) << v.dc.Texts()[0];
        EXPECT_TRUE(v.dc.Of(DrawOp::kArc).empty());
        EXPECT_EQ(v.dc.FindText(c.text)->font, ToFont(v.res.labelFont));
    }
}

TEST(DrawReadout, ProbeShowsTheStoredComponentsOfTheCell)
{
    for (int antennas : {0, 1}) {
        GridView v;
        v.param.m_antennaChoice = antennas;
        FieldCell& cell = v.data.Cell(30, 25, v.param.m_searchPlaneZ);
        cell.hx = 3.0f;
        cell.hy = -4.0f;
        cell.hz = 12.0f;
        v.data.Cell(31, 25, v.param.m_searchPlaneZ).hx = 100.0f;  // no averaging with neighbours
        v.wnd.m_mouse = CellCentre(v.Map(), 30, 25);
        v.wnd.DrawProbe(v.dc);
        // Htot over all three components, also with two antennas.
        EXPECT_TRUE(v.dc.FindText("Hx: 3.000e+00\nHy: -4.000e+00\nHz: 1.200e+01\nHtot: 1.300e+01"))
            << v.dc.Texts().back();
        const auto arcs = v.dc.Of(DrawOp::kArc);
        ASSERT_EQ(arcs.size(), 1u);
        const Point m = v.wnd.m_mouse;
        EXPECT_EQ(arcs[0].box, (Rect{m.x - 4, m.y - 4, m.x + 4, m.y + 4}));
        EXPECT_EQ(arcs[0].pen, ToPen(v.res.redPen));
    }
}

TEST(DrawReadout, WhileARunWritesTheCellsTheProbeReadsNone)
{
    GridView v;
    v.data.Cell(30, 25, v.param.m_searchPlaneZ).hx = 3.0f;
    v.wnd.m_mouse = CellCentre(v.Map(), 30, 25);
    v.wnd.SetRunActive(true);
    v.wnd.DrawProbe(v.dc);
    EXPECT_TRUE(v.dc.FindText("x: 30  y: 25"));
    EXPECT_TRUE(v.dc.Of(DrawOp::kArc).empty());
}

TEST(DrawReadout, CellReadoutNeverShowsFieldValues)
{
    GridView v(kPlaneXZ);
    v.wnd.m_mouse = CellCentre(v.Map(), 12, 3);
    v.wnd.DrawCellReadout(v.dc);
    EXPECT_TRUE(v.dc.FindText("x: 12  z: 3"));
    EXPECT_TRUE(v.dc.Of(DrawOp::kArc).empty());
    View bad(view_test::SmallCase(), kPlaneXY);
    bad.param.m_viewPlane = 9;
    bad.wnd.DrawCellReadout(bad.dc);
    EXPECT_EQ(bad.dc.Texts(), (std::vector<std::string>{""}));
}

TEST(DrawParameterBlock, RowsStandBelowTheMap)
{
    View v(view_test::DefaultCase(), kPlaneXZ);
    v.param.m_stepCount = 612;
    v.param.m_computingTime = "0' 6.521\"";
    v.param.m_layers[kSoil].m_epsText = "8.000";  // the texts as entered
    v.param.m_layers[kSoil].m_sigmaText = "1.000e-04";
    v.wnd.DrawParameterBlock(v.dc);
    const int x0 = 40, y = v.Map().rect.bottom, r = 25, t = y + 5 * r, w = 620;
    auto at = [&](const char* text) {
        const DrawOp* op = v.dc.FindText(text);
        EXPECT_TRUE(op) << text;
        return op ? *op : DrawOp{};
    };
    const DrawOp file = at("File:  Tallowmere 000.tmcase");
    EXPECT_EQ(file.box, (Rect{x0, y + 75, x0 + w, y + 100}));
    EXPECT_EQ(file.flags, kTextLeft);  // the only clipped text
    EXPECT_EQ(file.font, ToFont(v.res.blockFont));
    const DrawOp cell = at("Yee Cell Size"), size = at("10 cm");
    EXPECT_EQ(cell.box, (Rect{x0, t, x0 + w / 3 - 3 * (w / 24), t + r}));
    EXPECT_EQ(size.box, cell.box);
    EXPECT_EQ(size.flags, kTextRight | kTextNoClip);
    EXPECT_EQ(at("Search Plane Elevation").box.left, x0 + w / 3 - w / 24);
    EXPECT_EQ(at("Search Plane Elevation").box.top, t + 2 * r);
    EXPECT_EQ(at("x - z").box, (Rect{x0 + 2 * w / 3 + w / 24, t, x0 + w, t + r}));
    EXPECT_EQ(at("absolute").box.top, t + r);
    EXPECT_EQ(at("612").box.top, t + 9 * r);
    EXPECT_EQ(at("0' 6.521\"").box.top, t + 10 * r);
    // Header row 5, then Air first and Soil last.
    EXPECT_EQ(at("Layers:").box.top, t + 5 * r);
    EXPECT_EQ(at("\xce\xbcr").flags, kTextCenter | kTextNoClip);
    const char* names[] = {"Air", "Snow 2", "Snow 1", "Snow 0", "Soil"};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(at(names[n]).box.top, t + (6 + n) * r) << names[n];
    // The soil's depth right-aligned three forty-eighths left of its column's end.
    const DrawOp depth = at("200");
    EXPECT_EQ(depth.box, (Rect{x0 + 2 * w / 15, t + 10 * r, x0 + 4 * w / 15 - 3 * (w / 48), t + 11 * r}));
    EXPECT_EQ(at("8.000").box.right, x0 + 8 * w / 15 - 2 * (w / 48));
    EXPECT_EQ(at("1.000e-04").box.right, x0 + 10 * w / 15 - w / 48);
}
