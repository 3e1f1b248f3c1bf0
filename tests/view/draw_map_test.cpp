// The plane map drawn on a recording surface: axes, ticks and labels of the
// default case, the grid, layer bands, the search plane line, paths, the
// ring and the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "draw_test_support.h"

using namespace draw_test;

namespace {

// Tick label texts by the centre of their box.
std::map<std::pair<int, int>, std::string> LabelsByCentre(const RecordingDrawContext& dc, const DrawFont& font)
{
    // The centre is the key, so comparing two maps checks place and text at once and ignores the
    // drawing order. Text in another font, such as the axis names, is left out. Two labels with
    // the same centre would merge into one entry.
    std::map<std::pair<int, int>, std::string> out;
    for (const DrawOp& op : dc.Of(DrawOp::kText))
        if (op.font == font) out[{BoxCentre(op.box).x, BoxCentre(op.box).y}] = op.text;
    return out;
}

}  // namespace

// Default case, x-y map: W = 620 over 201 cells gives axes of 617 pixels
// for 20 m with 10 ticks; the source at (350, 398).
TEST(DrawMapAxes, XyMapTicksAndLabelsOfTheDefaultCase)
{
    View v;
    const MapFrame& m = v.Map();
    // Every pixel number below is counted from this point, so the test stops here if the source
    // has moved.
    ASSERT_EQ(m.source, (Point{350, 398}));
    v.wnd.DrawHAxis(v.dc, m.rect, m.hAxis, false);
    v.wnd.DrawVAxis(v.dc, m.rect, m.vAxis, false);

    std::map<std::pair<int, int>, std::string> expected;
    // Ten ticks over 617 pixels are 61.7 apart, 2 m each. The distance from the anchor is rounded
    // first and then added or subtracted: 5 * 61.7 = 308.5 becomes 309, giving 350 - 309 = 41 and
    // 350 + 309 = 659. The zero at 350 has no label, hence the jump from 288 to 412.
    const int xs[] = {41, 103, 165, 227, 288, 412, 473, 535, 597, 659};
    const char* xt[] = {"-10.0", "-8.0", "-6.0", "-4.0", "-2.0", "+2.0", "+4.0", "+6.0", "+8.0", "+10.0"};
    for (int n = 0; n < 10; ++n) expected[{xs[n], 398 + 16 - 3}] = xt[n];
    // The same rounded distances counted from y = 398. Screen y grows downwards, so the positive
    // heights come first, at the smaller y values.
    const int ys[] = {89, 151, 213, 275, 336, 460, 521, 583, 645, 707};
    const char* yt[] = {"+10.00", "+8.00", "+6.00", "+4.00", "+2.00", "-2.00", "-4.00", "-6.00", "-8.00", "-10.00"};
    for (int n = 0; n < 10; ++n) expected[{350 - 30, ys[n]}] = yt[n];
    EXPECT_EQ(LabelsByCentre(v.dc, ToFont(v.res.labelFont)), expected);

    // Vertical labels right-aligned, horizontal ones centred, in 40 x 16 boxes.
    for (const DrawOp& op : v.dc.Of(DrawOp::kText)) {
        if (!(op.font == ToFont(v.res.labelFont))) continue;
        EXPECT_EQ(op.box.Width(), 40);
        EXPECT_EQ(op.box.Height(), 16);
        // The number of decimals tells the axes apart: the vertical axis prints two, so its point
        // is the third character from the end ("+2.00"), while the horizontal axis prints one
        // ("+2.0").
        EXPECT_EQ(op.flags, op.text.find('.') == op.text.size() - 3 ? kTextRight : kTextCenter) << op.text;
    }

    // Axis lines, arrowheads and names.
    const auto lines = v.dc.Of(DrawOp::kLine);
    // The first line and the first polygon belong to the horizontal axis because DrawHAxis was
    // called first. The line runs 10 pixels past the map on both sides, from 40 - 10 to 660 + 10,
    // and its arrowhead begins where it ends.
    EXPECT_EQ(lines[0].a, (Point{30, 398}));
    EXPECT_EQ(lines[0].b, (Point{670, 398}));
    const auto arrows = v.dc.Of(DrawOp::kPolygon);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0].points, (std::vector<Point>{{678, 398}, {670, 395}, {670, 401}}));
    EXPECT_EQ(arrows[1].points, (std::vector<Point>{{347, 72}, {350, 64}, {353, 72}}));
    EXPECT_EQ(arrows[0].brush, ToBrush(v.res.blackBrush));
    const DrawOp* x = v.dc.FindText("x");
    const DrawOp* y = v.dc.FindText("y");
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->box, (Rect{645, 380, 701, 396}));
    EXPECT_EQ(y->box, (Rect{332, 60, 388, 76}));
    EXPECT_EQ(x->font, ToFont(v.res.axisFont));
    // Ticks are 6 pixels long, one per label; the anchor has none.
    int ticks = 0;
    // A tick is recognised by its length of 6 in the direction of growing x or y. The axis lines
    // are far longer and drop out, which leaves ten ticks for each axis.
    for (const DrawOp& op : lines)
        if ((op.a.x == op.b.x && op.b.y - op.a.y == 6) || (op.a.y == op.b.y && op.b.x - op.a.x == 6)) {
            ++ticks;
            // A vertical tick must not stand at x = 350, nor a horizontal one at y = 398, where
            // the axes cross.
            EXPECT_NE(op.a.x == op.b.x ? op.a.x : op.a.y, op.a.x == op.b.x ? 350 : 398);
        }
    EXPECT_EQ(ticks, 20);
    // The drawing routines leave the surface's objects as they found them.
    EXPECT_EQ(v.dc.Pen(), DrawPen{});
    EXPECT_EQ(v.dc.Font(), DrawFont{});
}

TEST(DrawMapAxes, SideMapVerticalAxisIsAnchoredAtTheSurface)
{
    for (int plane : {kPlaneXZ, kPlaneYZ}) {
        View v(view_test::DefaultCase(), plane);
        const MapFrame& m = v.Map();
        v.wnd.DrawVAxis(v.dc, m.rect, m.vAxis, false);
        int above = 0, below = 0;
        for (const DrawOp& op : v.dc.Of(DrawOp::kText)) {
            if (!(op.font == ToFont(v.res.labelFont))) continue;
            const int y = BoxCentre(op.box).y;
            // The sign test below has no answer for a label exactly at the anchor, and the counter
            // would book it as below, so such a label ends the test.
            ASSERT_NE(y, m.vAxis.anchor.y);
            EXPECT_EQ(op.text[0], y < m.vAxis.anchor.y ? '+' : '-') << op.text;
            (y < m.vAxis.anchor.y ? above : below)++;
            EXPECT_GE(y, m.rect.top - 1);
            EXPECT_LE(y, m.rect.bottom);
        }
        // Both counts must be positive. Otherwise the loop would also pass with no labels at all,
        // or with an axis that runs to one side only.
        EXPECT_GT(above, 0);
        EXPECT_GT(below, 0);
    }
}

TEST(DrawMapGrid, FrameAndDottedLinesStopHalfAStepFromTheEdges)
{
    View v;
    const MapFrame& m = v.Map();
    v.wnd.DrawGrid(v.dc, m.rect, m.vAxis, m.hAxis, false);
    const auto lines = v.dc.Of(DrawOp::kLine);
    ASSERT_EQ(lines.size(), 20u);  // 4 frame sides, 8 + 8 grid lines
    for (const DrawOp& op : lines) EXPECT_EQ(op.pen, ToPen(v.res.gridPen));
    EXPECT_EQ(v.res.gridPen.style, PenStyle::kDotted);
    // The frame from the lower left corner, up, along the top, down, back.
    EXPECT_EQ(lines[0].a, (Point{40, 708}));
    EXPECT_EQ(lines[0].b, (Point{40, 88}));
    EXPECT_EQ(lines[1].b, (Point{660, 88}));
    EXPECT_EQ(lines[2].b, (Point{660, 708}));
    EXPECT_EQ(lines[3].b, (Point{40, 708}));
    std::vector<int> hy, vx;
    // The first four lines are the frame, checked above. The rest are sorted by direction, and
    // each must span the whole map.
    for (size_t n = 4; n < lines.size(); ++n) {
        if (lines[n].a.y == lines[n].b.y) {
            EXPECT_EQ(lines[n].a.x, 40);
            EXPECT_EQ(lines[n].b.x, 660);
            hy.push_back(lines[n].a.y);
        } else {
            EXPECT_EQ(lines[n].a.y, 708);  // drawn upwards
            EXPECT_EQ(lines[n].b.y, 88);
            vx.push_back(lines[n].a.x);
        }
    }
    // Sorting leaves the order in which the grid lines are drawn open; only their positions count.
    std::sort(hy.begin(), hy.end());
    std::sort(vx.begin(), vx.end());
    // These are the label positions of the axis test without the outermost pair, 89 and 707, which
    // would lie one pixel from the frame. The anchor line at 398 is missing too.
    EXPECT_EQ(hy, (std::vector<int>{151, 213, 275, 336, 460, 521, 583, 645}));
    EXPECT_EQ(vx, (std::vector<int>{103, 165, 227, 288, 412, 473, 535, 597}));
}

TEST(DrawMapGrid, DistanceModeAddsTheLineThroughTheAnchor)
{
    View v(view_test::DefaultCase(), kPlaneXZ);
    const ProfileFrame& f = v.Profile();
    // Two surfaces receive the same frame and axes, so the flag is the only thing that can make
    // the line lists differ.
    RecordingDrawContext normal, distance;
    v.wnd.DrawGrid(normal, f.rect, f.vAxis, f.hAxis, false);
    v.wnd.DrawGrid(distance, f.rect, f.vAxis, f.hAxis, true);
    const auto a = normal.Of(DrawOp::kLine), b = distance.Of(DrawOp::kLine);
    ASSERT_EQ(b.size(), a.size() + 1);
    // Both ends must be at the anchor's x, so horizontal grid lines that merely cross it are not
    // counted.
    const int anchorLines = static_cast<int>(std::count_if(b.begin(), b.end(), [&](const DrawOp& op) {
        return op.a.x == f.hAxis.anchor.x && op.b.x == f.hAxis.anchor.x;
    }));
    EXPECT_EQ(anchorLines, 1);
}

TEST(DrawMapAxes, DistanceModeAxesStartAtTheLeftEnd)
{
    View v(view_test::DefaultCase(), kPlaneXZ);
    const ProfileFrame& f = v.Profile();
    v.wnd.DrawVAxis(v.dc, f.rect, f.vAxis, true);
    v.wnd.DrawHAxis(v.dc, f.rect, f.hAxis, true);
    // Integer halving matters here: for a length of 617 and an anchor at 350 this is 350 - 308 =
    // 42.
    const int x0 = f.hAxis.anchor.x - f.hAxis.length / 2;
    std::vector<std::string> vLabels, hLabels;
    for (const DrawOp& op : v.dc.Of(DrawOp::kText)) {
        if (op.text == "H") ADD_FAILURE() << "no vertical axis name in distance mode";
        if (!(op.font == ToFont(v.res.labelFont))) continue;
        // Here the alignment separates the two axes: right-aligned labels belong to the vertical
        // axis, the others to the horizontal one.
        if (op.flags == kTextRight) {
            EXPECT_EQ(BoxCentre(op.box).x, x0 - 30);
            vLabels.push_back(op.text);
        } else {
            hLabels.push_back(op.text);
        }
    }
    EXPECT_EQ(vLabels, (std::vector<std::string>{"+0.00", "+0.25", "+0.50", "+0.75", "+1.00"}));
    // Distances run from 0 to 20 m in steps of 2 m with the zero labelled, so there are eleven
    // labels, not the ten of an axis that leaves out its anchor.
    ASSERT_EQ(hLabels.size(), 11u);
    EXPECT_EQ(hLabels.front(), "+0.0");
    EXPECT_EQ(hLabels[1], "+2.0");
    EXPECT_EQ(hLabels.back(), "+20.0");
    EXPECT_TRUE(v.dc.FindText("d"));
    // The vertical axis line stands at the left end of the horizontal axis.
    const auto lines = v.dc.Of(DrawOp::kLine);
    EXPECT_EQ(lines[0].a.x, x0);
    EXPECT_EQ(lines[0].b.x, x0);
}

TEST(DrawMapBackground, LayerBandsFollowEachOtherAndSkipEmptyLayers)
{
    struct Case {
        int emptyLayer;  // -1: none
        std::vector<int> drawn;
    };
    const Case cases[] = {{-1, {kSoil, kSnow0, kSnow1, kSnow2, kAir}}, {kSnow1, {kSoil, kSnow0, kSnow2, kAir}}};
    for (const Case& c : cases) {
        CAParam p = view_test::DefaultCase();
        if (c.emptyLayer >= 0) {
            // The depth is changed and validated before the View is built from p, so the drawing
            // works on a parameter set that has passed Validate.
            p.m_layers[c.emptyLayer].m_depth = 0;
            RecordingMessages messages;
            ASSERT_TRUE(Validate(p, messages));
        }
        View v(p, kPlaneXZ);
        v.wnd.DrawMap(v.dc);
        const auto fills = v.dc.Of(DrawOp::kFill);
        ASSERT_EQ(fills.size(), c.drawn.size());
        // Bands are expected from the ground up. Each one must start exactly where the previous
        // one ended, so a gap, an overlap or a trace of the skipped layer fails.
        int bottom = v.Map().origin.y;
        for (size_t n = 0; n < fills.size(); ++n) {
            const CLayer& layer = v.param.m_layers[c.drawn[n]];
            EXPECT_EQ(fills[n].brush, ToBrush(layer.m_colour)) << layer.m_name;
            EXPECT_EQ(fills[n].box.bottom, bottom) << layer.m_name;
            // The top is worked out from the origin and the layer's total height, not by adding
            // band heights, so rounding errors do not pile up from layer to layer.
            EXPECT_EQ(fills[n].box.top,
                      v.Map().origin.y - layer.m_topHeight * v.wnd.m_par.sideHeight / v.param.m_modelHeight);
            EXPECT_EQ(fills[n].box.left, 40);
            EXPECT_EQ(fills[n].box.right, 660);
            bottom = fills[n].box.top;
        }
    }
}

TEST(DrawMapBackground, XyMapIsFilledWithTheAirColourAndHasNoSearchPlaneLine)
{
    View v;
    v.wnd.DrawMap(v.dc);
    const auto fills = v.dc.Of(DrawOp::kFill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].box, (Rect{40, 88, 660, 708}));
    EXPECT_EQ(fills[0].brush.colour, (Colour{245, 255, 255}));
    EXPECT_TRUE(LinesWithPen(v.dc, v.res.magentaPen).empty());
}

TEST(DrawMapBackground, SearchPlaneLineSpansTheSideMap)
{
    View v(view_test::DefaultCase(), kPlaneYZ);
    v.wnd.DrawMap(v.dc);
    const auto lines = LinesWithPen(v.dc, v.res.magentaPen);
    ASSERT_EQ(lines.size(), 1u);
    // The height is scaled to pixels, rounded to the nearest one by floor(x + 0.5), and taken off
    // the origin because y grows downwards.
    const int y = v.Map().origin.y -
                  static_cast<int>(std::floor(double(v.param.m_searchPlaneHeight * v.wnd.m_par.sideHeight) /
                                                  v.param.m_modelHeight + 0.5));
    EXPECT_EQ(lines[0].a, (Point{40, y}));
    EXPECT_EQ(lines[0].b, (Point{660, y}));
    // Above the surface line, by the search elevation.
    EXPECT_LT(y, v.Map().hAxis.anchor.y);
}

namespace {
// Marks the record as shown and fills both halves with their counts. std::copy does not enlarge
// its target, so the lists must fit the space the halves already have. The pen is left as it was.
void FillPath(PathRecord& r, std::vector<Point> forward, std::vector<Point> backward)
{
    r.shown = true;
    r.half[0].count = static_cast<int>(forward.size());
    std::copy(forward.begin(), forward.end(), r.half[0].points.begin());
    r.half[1].count = static_cast<int>(backward.size());
    std::copy(backward.begin(), backward.end(), r.half[1].points.begin());
}
}  // namespace

TEST(DrawMapPaths, ShownRecordsAreDrawnThroughTheirCountedPoints)
{
    View v;
    FillPath(v.wnd.Path(0, 3), {{100, 100}, {101, 102}, {103, 105}}, {{100, 100}, {99, 98}});
    FillPath(v.wnd.Path(0, 4), {{200, 200}}, {});  // one point: nothing to draw
    // A full copy that is merely hidden: it has points enough to draw, so only the shown flag can
    // keep it off the surface.
    v.wnd.Path(0, 5) = v.wnd.Path(0, 3);
    v.wnd.Path(0, 5).shown = false;
    for (int s = 0; s < kPathSlots; ++s) v.wnd.DrawPathRecord(v.dc, 0, s);
    const auto lines = v.dc.Of(DrawOp::kLine);
    // Three forward points give two segments and two backward points give one. The forward half is
    // drawn first.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].a, (Point{100, 100}));
    EXPECT_EQ(lines[1].b, (Point{103, 105}));
    EXPECT_EQ(lines[2].b, (Point{99, 98}));
    for (const DrawOp& op : lines) EXPECT_EQ(op.pen, ToPen(v.res.bluePen));
}

TEST(DrawMapPaths, RingReplacesThePathsWhereAPlaneHasNone)
{
    struct Case {
        int plane;
        bool noXY, noYZ;
        bool ring;
    };
    const Case cases[] = {
        {kPlaneXY, true, false, true},  {kPlaneXY, false, true, false}, {kPlaneXZ, true, true, false},
        {kPlaneYZ, false, true, true},  {kPlaneYZ, true, false, false},
    };
    // The xy map looks only at m_noSearchXY and the y-z map only at m_noSearchYZ. The x-z map
    // never shows the ring, even with both flags set.
    for (const Case& c : cases) {
        View v(view_test::DefaultCase(), c.plane);
        v.param.m_noSearchXY = c.noXY;
        v.param.m_noSearchYZ = c.noYZ;
        // One segment in each path makes the counts below simple: one blue line for the plane's
        // own path and one red line for the chosen path.
        FillPath(v.wnd.Path(c.plane, 0), {{300, 300}, {310, 310}}, {});
        FillPath(v.wnd.m_chosenPath, {{400, 300}, {410, 310}}, {});
        v.wnd.m_chosenPath.pen = PathPen::Red;
        v.wnd.m_startPoint = {400, 300};
        v.wnd.DrawMap(v.dc);
        const auto arcs = v.dc.Of(DrawOp::kArc);
        const auto blue = LinesWithPen(v.dc, v.res.bluePen);
        const auto red = LinesWithPen(v.dc, v.res.redPen);
        SCOPED_TRACE(c.plane);
        if (c.ring) {
            ASSERT_EQ(arcs.size(), 32u);
            const MapFrame& m = v.Map();
            const int r = m.ringRadius;
            // The 32 circles are 11.25 degrees apart and start to the right of the source. Index 8
            // is a quarter turn on, above the source, so they run anticlockwise on the screen.
            EXPECT_EQ(BoxCentre(arcs[0].box), (Point{m.source.x + r, m.source.y}));
            EXPECT_EQ(BoxCentre(arcs[8].box), (Point{m.source.x, m.source.y - r}));
            EXPECT_EQ(BoxCentre(arcs[16].box), (Point{m.source.x - r, m.source.y}));
            for (const DrawOp& a : arcs) {
                EXPECT_EQ(a.box.Width(), 8);
                EXPECT_EQ(a.a, (Point{a.box.left, a.box.top}));
                EXPECT_EQ(a.a, a.b);  // a full circle
                EXPECT_EQ(a.pen, ToPen(v.res.bluePen));
            }
            EXPECT_EQ(blue.size(), 32u);  // the short line in every circle
            EXPECT_TRUE(red.empty()) << "no chosen path nor length with the ring";
            EXPECT_FALSE(v.dc.FindText("0.0 meters"));
        } else {
            EXPECT_TRUE(arcs.empty());
            EXPECT_EQ(blue.size(), 1u);
            // The chosen path appears on the xy map alone, though it is filled in for every plane.
            EXPECT_EQ(red.size(), c.plane == kPlaneXY ? 1u : 0u);
        }
    }
}

TEST(DrawMapPaths, ChosenPathLengthLabelStandsBesideTheStartPoint)
{
    struct Case {
        Point start;
        int left;
    };
    // The source is at x = 350: right of it the box ends 20 pixels past
    // the start point's x minus the half width, left of it it starts 20 right.
    const Case cases[] = {{{500, 200}, 500 - 60 - 20}, {{200, 200}, 220}, {{350, 200}, 370}};
    // The box is 120 wide. A start at 500 gives 420 to 540, a start at 200 gives 220 to 340. A
    // start exactly at the source's x of 350 is treated like one to its left and gives 370.
    for (const Case& c : cases) {
        View v;
        FillPath(v.wnd.m_chosenPath, {c.start, {c.start.x + 5, c.start.y + 5}}, {});
        v.wnd.m_chosenPath.pen = PathPen::Red;
        v.wnd.m_startPoint = c.start;
        v.wnd.m_pathLength = 12.345;
        v.wnd.DrawChosenPath(v.dc);
        const DrawOp* label = v.dc.FindText("12.3 meters");
        ASSERT_TRUE(label);
        // The box begins 8 pixels above the start point and is 64 high.
        EXPECT_EQ(label->box, (Rect{c.left, c.start.y - 8, c.left + 120, c.start.y - 8 + 64}));
        EXPECT_EQ(label->font, ToFont(v.res.labelFont));
        EXPECT_EQ(LinesWithPen(v.dc, v.res.redPen).size(), 1u);
    }
}

TEST(DrawMapSource, LineByPlaneAndInclination)
{
    struct Case {
        int plane;
        int inclination;
        Point from, to;  // relative to the source
    };
    // l = 620 / 100 = 6 pixels.
    const Case cases[] = {
        {kPlaneXY, 0, {-6, 0}, {6, 0}},  {kPlaneXZ, 0, {-6, 0}, {6, 0}},  {kPlaneYZ, 0, {0, 0}, {0, 0}},
        {kPlaneXY, 90, {-1, 0}, {0, 0}}, {kPlaneXZ, 90, {0, 6}, {0, -6}}, {kPlaneYZ, 90, {0, -6}, {0, 6}},
        {kPlaneXZ, 45, {-4, 4}, {4, -4}},
    };
    // At 45 degrees both parts are 6 * 0.707 = 4.24, cut to 4 pixels, so the line rises to the
    // right. Seen end-on it shrinks to a point on the y-z map at 0 degrees and to one pixel on the
    // xy map at 90.
    for (const Case& c : cases) {
        View v(view_test::DefaultCase(), c.plane);
        // Degrees and radians are separate fields, so both are set to the same angle here.
        v.param.m_inclination = c.inclination;
        v.param.m_inclinationRad = c.inclination * 3.14159265358979323846 / 180.0;
        v.wnd.DrawSource(v.dc);
        const auto lines = v.dc.Of(DrawOp::kLine);
        ASSERT_EQ(lines.size(), 1u);
        const Point s = v.Map().source;
        EXPECT_EQ(lines[0].a, (Point{s.x + c.from.x, s.y + c.from.y})) << c.plane << " " << c.inclination;
        EXPECT_EQ(lines[0].b, (Point{s.x + c.to.x, s.y + c.to.y})) << c.plane << " " << c.inclination;
        EXPECT_EQ(lines[0].pen.width, 9);
        EXPECT_EQ(lines[0].pen.colour, kRed);
    }
}
