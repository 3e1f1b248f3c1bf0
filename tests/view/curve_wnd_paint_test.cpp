// The paint sequence: its order, the window's white background, the
// parameter block on paper only.
#include <gtest/gtest.h>

#include "draw_test_support.h"

using namespace draw_test;

namespace {
// Paints the curve window into a context that records drawing operations, then checks which texts
// and fills were recorded and in what order. Screen painting goes through OnPaint; paper is
// imitated by clearing m_onScreen and calling PaintAll directly. IndexOf turns a text into its
// place in the recording by exact match, and returns the operation count when the text is absent,
// so a missing text compares as later than everything that was drawn.
size_t IndexOf(const RecordingDrawContext& dc, const std::string& text)
{
    for (size_t n = 0; n < dc.ops.size(); ++n)
        if (dc.ops[n].kind == DrawOp::kText && dc.ops[n].text == text) return n;
    return dc.ops.size();
}
}  // namespace

TEST(PaintAll, DrawsTitleGraphMapReadoutsAndOnPaperTheBlockInOrder)
{
    View v(view_test::DefaultCase(), kPlaneXZ);
    v.wnd.m_leftDrag = true;
    v.wnd.m_rightDrag = true;
    v.wnd.m_mouse = {300, 600};
    v.wnd.m_onScreen = false;
    v.wnd.PaintAll(v.dc);
    const size_t title = IndexOf(v.dc, "X - Z Plane");
    const size_t legend = IndexOf(v.dc, "Htot");
    const size_t map = IndexOf(v.dc, "z");
    // Starts one past the last operation, like IndexOf's result for a missing text, so a paint
    // without read-outs fails the comparison with the block.
    size_t readouts = 0, probe = v.dc.ops.size();
    for (size_t n = 0; n < v.dc.ops.size(); ++n)
        if (v.dc.ops[n].kind == DrawOp::kText && v.dc.ops[n].text.rfind("x: ", 0) == 0) {
            probe = std::min(probe, n);
            ++readouts;
        }
    const size_t block = IndexOf(v.dc, "Yee Cell Size");
    EXPECT_LT(title, legend);
    EXPECT_LT(legend, map);
    EXPECT_LT(map, probe);
    EXPECT_EQ(readouts, 2u);  // one box for each drag flag
    EXPECT_LT(probe, block);
    // Closes the chain: with the block inside the recording, the strict order above also proves
    // that title, legend, map label and read-out were found.
    EXPECT_LT(block, v.dc.ops.size());
}

TEST(PaintAll, ParameterBlockOnlyOffScreen)
{
    View v;
    v.wnd.OnPaint(v.dc);
    EXPECT_FALSE(v.dc.FindText("Yee Cell Size"));
    EXPECT_FALSE(v.wnd.m_onScreen);
    // The window's paint starts with the white background over the client area.
    ASSERT_FALSE(v.dc.ops.empty());
    EXPECT_EQ(v.dc.ops[0].kind, DrawOp::kFill);
    EXPECT_EQ(v.dc.ops[0].box, view_test::ClientRect96());
    EXPECT_EQ(v.dc.ops[0].brush.colour, (Colour{255, 255, 255}));

    RecordingDrawContext paper;
    v.wnd.m_onScreen = false;
    v.wnd.PaintAll(paper);
    EXPECT_TRUE(paper.FindText("Yee Cell Size"));
    EXPECT_TRUE(paper.Of(DrawOp::kFill).size() == 1u) << "no background fill on paper, only the air";
}

TEST(PaintAll, AChangeOfPlaneNeedsOnlyARepaint)
{
    View v;
    v.wnd.OnPaint(v.dc);
    EXPECT_TRUE(v.dc.FindText("X - Y Plane"));
    // The parameter alone changes here, with no validation or layout call, so OnPaint itself must
    // pick up the new plane.
    v.param.m_viewPlane = kPlaneYZ;
    RecordingDrawContext next;
    v.wnd.OnPaint(next);
    EXPECT_TRUE(next.FindText("Y - Z Plane"));
    EXPECT_TRUE(next.FindText("Htot"));
    // m_curMap points into the window's own m_layout, so comparing addresses shows which plane's
    // map is current.
    EXPECT_EQ(v.wnd.m_curMap, &v.wnd.m_layout[kPlaneYZ].map);
}

TEST(PaintAll, WithoutAValidatedCaseOnlyTheTitleIsDrawn)
{
    CAParam p;  // never validated: no layout
    CResources res;
    res.InitialiseForDialog();
    CCurveWnd wnd;
    wnd.m_res = &res;
    wnd.m_param = &p;
    wnd.OnCreate(view_test::ClientRect96());
    RecordingDrawContext dc;
    wnd.OnPaint(dc);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"X - Y Plane"}));
}
