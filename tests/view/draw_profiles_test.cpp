// The profile graph and the distance graph on a recording surface:
// curve positions, absolute and signed mode, clipping, the legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "draw_test_support.h"

using namespace draw_test;

namespace {

// Default case, x-z graph: L = 617 over n = 201 points, anchor at x = 350.
int CurveX(int i) { return 350 - 617 / 2 + 617 / (2 * 201) + static_cast<int>(std::floor(i * 617.0 / 201 + 0.5)); }

void ShowRow(CCurveWnd& wnd, int plane, int count)
{
    for (CurveData& c : wnd.m_profile[plane]) {
        c.shown = true;
        c.count = count;
        std::fill(std::begin(c.offset), std::end(c.offset), 0);
    }
}

bool Spans(const DrawOp& op, int x0, int x1)
{
    return std::min(op.a.x, op.b.x) <= x0 && std::max(op.a.x, op.b.x) >= x1;
}

}  // namespace

TEST(DrawProfiles, PointsSitAtCellCentresWithTheSignOfTheMode)
{
    for (int mode : {0, 1}) {
        View v(view_test::DefaultCase(), kPlaneXZ);
        v.param.m_profileMode = mode;
        ShowRow(v.wnd, kPlaneXZ, 201);
        CurveData& hx = v.wnd.m_profile[kPlaneXZ][kCompHx];
        for (int i = 0; i < 201; ++i) hx.offset[i] = (i % 2 ? -1 : 1) * (i % 30);
        hx.offset[0] = -20;  // the first point too
        v.wnd.DrawCurve(v.dc, kPlaneXZ, kCompHx);
        const auto lines = v.dc.Of(DrawOp::kLine);
        ASSERT_EQ(lines.size(), 200u);
        const int base = v.Profile().hAxis.anchor.y;
        for (int i = 1; i < 201; ++i) {
            const DrawOp& op = lines[i - 1];
            const int off = mode == 0 ? std::abs(hx.offset[i]) : hx.offset[i];
            EXPECT_EQ(op.b, (Point{CurveX(i), base - off})) << "mode " << mode << " point " << i;
            EXPECT_EQ(op.pen, ToPen(v.res.bluePen));
        }
        EXPECT_EQ(lines[0].a, (Point{CurveX(0), base - (mode == 0 ? 20 : -20)}));
        if (mode == 0) {
            for (const DrawOp& op : lines) EXPECT_LE(std::max(op.a.y, op.b.y), base);
        }
    }
    EXPECT_EQ(CurveX(0), 43);
    EXPECT_EQ(CurveX(200), 657);
}

TEST(DrawProfiles, DeepNegativeExcursionIsCutAtTheLowerEdgeAndResumes)
{
    View v(view_test::DefaultCase(), kPlaneYZ);
    v.param.m_profileMode = 1;
    ShowRow(v.wnd, kPlaneYZ, 201);
    CurveData& hy = v.wnd.m_profile[kPlaneYZ][kCompHy];
    for (int i = 90; i <= 110; ++i) hy.offset[i] = -100;
    v.wnd.DrawCurve(v.dc, kPlaneYZ, kCompHy);
    const Rect& f = v.Profile().rect;
    const int cut = f.bottom + 1 + v.wnd.m_par.topMargin;  // the clip rectangle's bottom
    const auto lines = v.dc.Of(DrawOp::kLine);
    int atCut = 0;
    for (const DrawOp& op : lines) {
        EXPECT_LE(std::max(op.a.y, op.b.y), cut);
        atCut += (op.a.y == cut) + (op.b.y == cut);
        EXPECT_FALSE(Spans(op, CurveX(91), CurveX(109))) << "nothing drawn while outside";
    }
    EXPECT_EQ(atCut, 2);  // where it leaves and where it comes back
    // Leaving: the segment from point 89 towards point 90, 41 of its 100 pixels down.
    const auto leave = std::find_if(lines.begin(), lines.end(), [&](const DrawOp& op) { return op.b.y == cut; });
    ASSERT_NE(leave, lines.end());
    EXPECT_EQ(leave->a, (Point{CurveX(89), f.bottom}));
    const int dx = CurveX(90) - CurveX(89);
    EXPECT_EQ(leave->b.x, CurveX(89) + static_cast<int>(std::floor(41.0 * dx / 100 + 0.5)));
    // Coming back: from the crossing between points 110 and 111 to point 111.
    const auto back = std::find_if(lines.begin(), lines.end(), [&](const DrawOp& op) { return op.a.y == cut; });
    ASSERT_NE(back, lines.end());
    EXPECT_EQ(back->b, (Point{CurveX(111), f.bottom}));
    EXPECT_GE(back->a.x, CurveX(110));
    EXPECT_LE(back->a.x, CurveX(111));
}

TEST(DrawProfiles, SegmentWithBothEndsOutsideIsNotDrawn)
{
    View v(view_test::DefaultCase(), kPlaneXZ);
    v.param.m_profileMode = 1;
    ShowRow(v.wnd, kPlaneXZ, 201);
    CurveData& hz = v.wnd.m_profile[kPlaneXZ][kCompHz];
    hz.offset[100] = -300;  // below the clip rectangle
    hz.offset[101] = 500;   // above it: the segment crosses the whole graph
    v.wnd.DrawCurve(v.dc, kPlaneXZ, kCompHz);
    for (const DrawOp& op : v.dc.Of(DrawOp::kLine)) EXPECT_FALSE(Spans(op, CurveX(100), CurveX(101)));
    EXPECT_EQ(v.dc.Of(DrawOp::kLine).size(), 200u - 1);
}

TEST(DrawProfiles, ClipPointOnEachEdge)
{
    const Rect r{0, 0, 100, 50};
    struct Case {
        Point inside, outside, expected;
    };
    const Case cases[] = {
        {{50, 25}, {50, 75}, {50, 50}},    // straight down
        {{50, 25}, {70, 75}, {60, 50}},    // down and right: half-way down, half of dx
        {{50, 25}, {40, -25}, {45, 0}},    // up and left
        {{50, 25}, {150, 35}, {100, 30}},  // out of the right side
        {{50, 25}, {-50, 15}, {0, 20}},    // out of the left side
        // Beyond the bottom and the right: the right-side test, made last, wins.
        {{90, 40}, {110, 60}, {100, 50}},
        {{90, 30}, {130, 70}, {100, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCurveWnd::ClipPoint(r, c.inside, c.outside), c.expected)
            << c.inside.x << "," << c.inside.y << " -> " << c.outside.x << "," << c.outside.y;
}

TEST(DrawProfiles, LegendListsTheDrawnComponents)
{
    struct Case {
        int antennas;
        std::vector<std::string> labels;
    };
    const Case cases[] = {{0, {"Hx", "Hy", "Hz", "Htot"}}, {1, {"Hx", "Hy", "Htot"}}};
    for (const Case& c : cases) {
        View v(view_test::DefaultCase(), kPlaneXZ);
        v.param.m_antennaChoice = c.antennas;
        ShowRow(v.wnd, kPlaneXZ, 201);
        ShowRow(v.wnd, kPlaneYZ, 201);
        for (CurveData& curve : v.wnd.m_profile[kPlaneXZ]) curve.offset[100] = 50;
        v.wnd.DrawProfiles(v.dc);
        const ProfileFrame& f = v.Profile();
        const int l = f.hAxis.length;
        std::vector<std::string> labels;
        int y = f.rect.top + 16;
        for (const DrawOp& op : v.dc.Of(DrawOp::kText)) {
            if (op.text.rfind("H", 0) != 0 || op.text == "H") continue;
            labels.push_back(op.text);
            EXPECT_EQ(op.box, (Rect{f.rect.left + 37 * l / 40 - 28, y - 8, f.rect.left + 37 * l / 40 + 28, y + 8}));
            EXPECT_EQ(op.flags, kTextLeft);
            y += 16;
        }
        EXPECT_EQ(labels, c.labels);
        // The legend lines, each in its curve's colour.
        int legendLines = 0;
        for (const DrawOp& op : v.dc.Of(DrawOp::kLine))
            if (op.a.x == f.rect.left + 33 * l / 40 && op.b.x == f.rect.left + 35 * l / 40 && op.a.y == op.b.y)
                ++legendLines;
        EXPECT_EQ(legendLines, static_cast<int>(c.labels.size()));
        // With two antennas no Hz curve is drawn (red is only Hz here).
        EXPECT_EQ(LinesWithPen(v.dc, v.res.redPen).size(), c.antennas == 1 ? 0u : 200u + 1);
    }
}

TEST(DrawProfiles, DistanceGraphReplacesTheXzProfilesOnly)
{
    for (int plane : {kPlaneXZ, kPlaneYZ}) {
        View v(view_test::DefaultCase(), plane);
        ShowRow(v.wnd, kPlaneXZ, 201);
        ShowRow(v.wnd, kPlaneYZ, 201);
        CurveData& d = v.wnd.m_distanceCurve;
        d.shown = true;
        d.count = 5;
        const int offsets[] = {232, 150, -100, 60, 10};  // drawn with their sign, not clipped
        std::copy(std::begin(offsets), std::end(offsets), d.offset);
        v.wnd.DrawProfiles(v.dc);
        const ProfileFrame& f = v.Profile();
        SCOPED_TRACE(plane);
        if (plane == kPlaneYZ) {
            EXPECT_FALSE(v.dc.FindText("Relative Distance Indication"));
            EXPECT_TRUE(v.dc.FindText("Htot"));
            continue;
        }
        EXPECT_FALSE(v.dc.FindText("Htot"));
        const DrawOp* legend = v.dc.FindText("Relative Distance Indication");
        ASSERT_TRUE(legend);
        EXPECT_EQ(legend->flags, kTextLeft | kTextNoClip);
        const int l = f.hAxis.length, x0 = f.hAxis.anchor.x - l / 2, base = f.hAxis.anchor.y;
        std::vector<Point> expected;
        for (int i = 1; i < 5; ++i)
            expected.push_back({x0 + static_cast<int>(std::floor(i * double(l) / 200 + 0.5)), base - offsets[i]});
        std::vector<Point> drawn;
        for (const DrawOp& op : LinesWithPen(v.dc, v.res.redPen))
            if (op.a.y != op.b.y || op.a.x == x0) drawn.push_back(op.b);  // leave out the legend line
        EXPECT_EQ(drawn, expected);
    }
}

// A chosen path of more points than the graph has cells of travel ends at
// the graph's right edge. The default case: 201 cells on an axis of 617
// pixels from x = 42 in a frame whose right edge is at 660.
TEST(DrawProfiles, DistanceCurveEndsAtTheGraphsRightEdge)
{
    struct Case {
        int count;
        size_t segments;  // red lines of the curve
        int lastX;        // where the last one ends
    };
    const Case cases[] = {
        {100, 99, 347},   // 42 + nearest(99 * 617 / 200)
        {201, 200, 659},  // the whole axis
        {202, 201, 660},  // one point beyond, at 662: cut at the edge
        {384, 201, 660},  // the longest path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        View v(view_test::DefaultCase(), kPlaneXZ);
        CurveData& d = v.wnd.m_distanceCurve;
        d.shown = true;
        d.count = c.count;
        for (int i = 0; i < c.count; ++i) d.offset[i] = 50;
        v.wnd.DrawProfiles(v.dc);
        const ProfileFrame& f = v.Profile();
        ASSERT_EQ(f.rect.right, 660);
        const int y = f.hAxis.anchor.y - 50;
        std::vector<DrawOp> curve;
        for (const DrawOp& op : LinesWithPen(v.dc, v.res.redPen))
            if (op.a.y == y) curve.push_back(op);  // leave out the legend line
        ASSERT_EQ(curve.size(), c.segments);
        for (const DrawOp& op : curve) {
            EXPECT_LE(op.a.x, f.rect.right);
            EXPECT_LE(op.b.x, f.rect.right);
        }
        EXPECT_EQ(curve.back().b, (Point{c.lastX, y}));
    }
}

TEST(DrawProfiles, XyPlaneAndHiddenCurvesDrawNothing)
{
    View v;
    ShowRow(v.wnd, kPlaneXZ, 201);
    v.wnd.DrawProfiles(v.dc);
    EXPECT_TRUE(v.dc.ops.empty());
    View side(view_test::DefaultCase(), kPlaneXZ);
    side.wnd.DrawCurve(side.dc, kPlaneXZ, kCompHtot);  // not shown after creation
    EXPECT_TRUE(side.dc.ops.empty());
}
