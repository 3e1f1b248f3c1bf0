// The view's texts on a recording surface: the plane title, the read-out
// boxes of the two drags and the printed parameter block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_test_support.h"

using namespace draw_test;

namespace {

// Pixels at the centre of cells of the small case's maps at 96 dpi: the
// x-y map is 620 x 620 pixels from (40, 88), the x-z and y-z maps 620 x 318
// from (40, 390), all with 41 cells across.
constexpr Point kXY30_25{501, 322};   // x-y map, cell (30, 25)
constexpr Point kSide30_5{501, 624};  // x-z and y-z maps, cell (30, 5)
constexpr Point kSide12_3{229, 655};  // x-z and y-z maps, cell (12, 3)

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
        Rect box;
    };
    // Source at x = 350; the box 120 x 64, 20 pixels from the cursor.
    const Case cases[] = {{351, {271, 292, 391, 356}},
                          {600, {520, 292, 640, 356}},
                          {350, {370, 292, 490, 356}},
                          {100, {120, 292, 240, 356}}};
    for (const Case& c : cases) {
        View v;
        v.wnd.m_mouse = {c.x, 300};
        v.wnd.DrawCellReadout(v.dc);
        EXPECT_EQ(v.wnd.m_readoutRect, c.box) << c.x;
        ASSERT_EQ(v.dc.Of(DrawOp::kText).size(), 1u);
        EXPECT_EQ(v.dc.Of(DrawOp::kText)[0].box, c.box);
    }
}

TEST(DrawReadout, ProbeWithoutAGridShowsTheCellIndicesOnly)
{
    struct Case {
        int plane;
        Point mouse;
        const char* text;
    };
    // Small case: 41 cells, dipole at (20, 20, 8), search plane at level 16.
    const Case cases[] = {{kPlaneXY, kXY30_25, "x: 30  y: 25"},
                          {kPlaneXZ, kSide30_5, "x: 30  z: 5"},
                          {kPlaneYZ, kSide30_5, "y: 30  z: 5"}};
    for (const Case& c : cases) {
        View v(view_test::SmallCase(), c.plane);
        v.wnd.m_mouse = c.mouse;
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
        v.wnd.m_mouse = kXY30_25;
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
    v.wnd.m_mouse = kXY30_25;
    v.wnd.SetRunActive(true);
    v.wnd.DrawProbe(v.dc);
    EXPECT_TRUE(v.dc.FindText("x: 30  y: 25"));
    EXPECT_TRUE(v.dc.Of(DrawOp::kArc).empty());
}

TEST(DrawReadout, CellReadoutNeverShowsFieldValues)
{
    GridView v(kPlaneXZ);
    v.wnd.m_mouse = kSide12_3;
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
    struct Row {
        const char* text;
        Rect box;
        uint32_t flags;
    };
    // The map is 620 pixels wide from x = 40 and ends at y = 708; rows are
    // 25 pixels high. The file name is the only clipped text; each label and
    // its value share a box, the label on the left, the value on the right.
    const uint32_t kLabel = kTextLeft | kTextNoClip, kValue = kTextRight | kTextNoClip;
    const Row rows[] = {
        {"File:  Tallowmere 000.tmcase", {40, 783, 660, 808}, kTextLeft},
        {"Yee Cell Size", {40, 833, 171, 858}, kLabel},
        {"10 cm", {40, 833, 171, 858}, kValue},
        {"Search Plane Elevation", {221, 883, 428, 908}, kLabel},
        {"x - z", {478, 833, 660, 858}, kValue},
        {"absolute", {478, 858, 660, 883}, kValue},
        {"612", {478, 1058, 660, 1083}, kValue},
        {"0' 6.521\"", {478, 1083, 660, 1108}, kValue},
        // The layer table: the header row, then Air first and Soil last.
        {"Layers:", {40, 958, 122, 983}, kLabel},
        {"\xce\xbcr", {205, 958, 288, 983}, kTextCenter | kTextNoClip},
        // The permittivity under the symbol the dialog's column shows.
        {"\xce\xb5r", {288, 958, 370, 983}, kTextCenter | kTextNoClip},
        {"Air", {40, 983, 122, 1008}, kLabel},
        {"Snow 2", {40, 1008, 122, 1033}, kLabel},
        {"Snow 1", {40, 1033, 122, 1058}, kLabel},
        {"Snow 0", {40, 1058, 122, 1083}, kLabel},
        {"Soil", {40, 1083, 122, 1108}, kLabel},
        // The soil's depth, permittivity and conductivity, each right-aligned
        // short of its column's end.
        {"200", {122, 1083, 169, 1108}, kValue},
        {"8.000", {288, 1083, 346, 1108}, kValue},
        {"1.000e-04", {370, 1083, 441, 1108}, kValue},
    };
    for (const Row& row : rows) {
        const DrawOp* op = v.dc.FindText(row.text);
        ASSERT_TRUE(op) << row.text;
        EXPECT_EQ(op->box, row.box) << row.text;
        EXPECT_EQ(op->flags, row.flags) << row.text;
        EXPECT_EQ(op->font, ToFont(v.res.blockFont)) << row.text;
    }
}

TEST(DrawParameterBlock, FieldAccuracyStandsAboveTheStepsOnlyWhenNotStandard)
{
    View standard(view_test::DefaultCase(), kPlaneXZ);
    standard.wnd.DrawParameterBlock(standard.dc);
    EXPECT_EQ(standard.dc.FindText("Field Accuracy"), nullptr);
    EXPECT_EQ(standard.dc.FindText("to the edge"), nullptr);

    View edge(view_test::DefaultCase(), kPlaneXZ);
    edge.param.m_fieldAccuracy = 1;
    edge.wnd.DrawParameterBlock(edge.dc);
    // The third column's row above "Iteration Steps" (1058 to 1083).
    const uint32_t kLabel = kTextLeft | kTextNoClip, kValue = kTextRight | kTextNoClip;
    const struct {
        const char* text;
        uint32_t flags;
    } rows[] = {{"Field Accuracy", kLabel}, {"to the edge", kValue}};
    for (const auto& row : rows) {
        const DrawOp* op = edge.dc.FindText(row.text);
        ASSERT_TRUE(op) << row.text;
        EXPECT_EQ(op->box, (Rect{478, 1033, 660, 1058})) << row.text;
        EXPECT_EQ(op->flags, row.flags) << row.text;
        EXPECT_EQ(op->font, ToFont(edge.res.blockFont)) << row.text;
    }
    // Everything else is drawn as on the standard page.
    std::vector<std::string> texts = edge.dc.Texts();
    std::erase(texts, std::string("Field Accuracy"));
    std::erase(texts, std::string("to the edge"));
    EXPECT_EQ(texts, standard.dc.Texts());
}
