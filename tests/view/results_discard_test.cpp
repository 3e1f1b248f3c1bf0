// The picture after its field is gone: every way the grid is released or
// replaced takes the paths and curves off at once and puts the notice on
// the map, until a Recompute finds a field again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "computed_case.h"
#include "draw_test_support.h"

using namespace draw_test;

namespace {

using Calls = std::vector<std::string>;
// One erasing invalidation and then an immediate update. The whole call list is compared with
// this, so a second repaint would fail as well.
const Calls kRepaintErased = {"invalidate+erase", "update"};

class ResultsDiscardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_computed = view_test::Compute(view_test::SmallCase()).release(); }
    static void TearDownTestSuite()
    {
        delete s_computed;
        s_computed = nullptr;
    }

    void SetUp() override
    {
        res.InitialiseForDialog();
        wnd.m_res = &res;
        wnd.m_param = &param;
        wnd.m_data = &data;
        wnd.m_messages = &messages;
        wnd.m_host = &host;
        wnd.OnCreate(view_test::ClientRect96());
        LoadComputed();
    }

    // The computed case and its field, validated and laid out.
    void LoadComputed()
    {
        // The whole case is overwritten below, so the plane a test has chosen is carried across.
        const int plane = param.m_viewPlane;
        param = s_computed->param;
        param.m_viewPlane = plane;
        ASSERT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
        // The byte count comes from the destination, so the grid must already be allocated for the
        // same cell counts as the source.
        std::memcpy(data.m_grid, s_computed->data.m_grid, sizeof(FieldCell) * static_cast<size_t>(data.m_cellCount));
        data.m_valid = true;
        wnd.OnCaseValidated();
    }

    RecordingDrawContext Paint()
    {
        RecordingDrawContext dc;
        wnd.OnPaint(dc);
        return dc;
    }

    static view_test::ComputedCase* s_computed;
    CAParam param;
    CAData data;
    CResources res;
    RecordingMessages messages;
    view_test::RecordingHost host;
    CCurveWnd wnd;
};

view_test::ComputedCase* ResultsDiscardTest::s_computed = nullptr;

// Runs the same cycle for each loss on one view: results shown, field lost, notice painted,
// results back. The next row therefore starts from a view that has already lost and regained a
// field.
TEST_F(ResultsDiscardTest, EveryLossOfTheFieldClearsThePictureAtOnce)
{
    struct Loss {
        const char* what;
        std::function<void()> apply;
        Calls messages;  // besides the repaint
    };
    // Recompute reports the missing field in a message, while SetRunActive clears the picture
    // silently.
    const Loss losses[] = {
        {"a run starts", [this] { wnd.SetRunActive(true); }, {}},
        {"a run ends without a field, the grid released",
         [this] {
             // No run was started in this row, so the call that ends one must itself notice that
             // the grid is gone.
             data.FreeGrid();
             wnd.SetRunActive(false);
         },
         {}},
        {"a redraw finds the grid released",
         [this] {
             data.FreeGrid();
             wnd.Recompute();
         },
         {kNoValidData}},
        {"a redraw after a validation for other cell counts",
         [this] {
             // The grid keeps its old size, so the field is still there but no longer fits the
             // case.
             param.m_xCells = 81;
             wnd.OnCaseValidated();
             wnd.Recompute();
         },
         {kNoValidData}},
        {"a loaded file without a field",
         [this] {
             data.m_valid = false;
             wnd.OnCaseValidated();
             wnd.Recompute();
         },
         {kNoValidData}},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        param.m_viewPlane = kPlaneXY;
        LoadComputed();
        ASSERT_TRUE(wnd.Recompute());
        RecordingDrawContext before = Paint();
        ASSERT_FALSE(LinesWithPen(before, res.bluePen).empty()) << "the family";
        ASSERT_FALSE(before.FindText(kNoDataNotice));
        // Emptied after the first painting, so that the lists compared below hold just what the
        // loss caused.
        host.calls.clear();
        messages.shown.clear();

        loss.apply();
        EXPECT_EQ(host.calls, kRepaintErased);
        EXPECT_EQ(messages.shown, loss.messages);
        EXPECT_FALSE(wnd.ShowsResults());
        RecordingDrawContext after = Paint();
        EXPECT_TRUE(LinesWithPen(after, res.bluePen).empty()) << "no family";
        EXPECT_TRUE(after.FindText(kNoDataNotice));
        EXPECT_TRUE(after.FindText("X - Y Plane"));

        // Nothing more to take off: a second loss repaints nothing.
        host.calls.clear();
        wnd.SetRunActive(true);
        // Also ends the run that the first row left active, before the field is loaded and
        // recomputed again.
        wnd.SetRunActive(false);
        EXPECT_TRUE(host.calls.empty());

        // The next field brings the results back and the notice goes.
        LoadComputed();
        ASSERT_TRUE(wnd.Recompute());
        EXPECT_TRUE(wnd.ShowsResults());
        RecordingDrawContext again = Paint();
        EXPECT_FALSE(LinesWithPen(again, res.bluePen).empty());
        EXPECT_FALSE(again.FindText(kNoDataNotice));
    }
}

// The grid is freed without any call to the view, so ShowsResults has to look at the data itself
// and not rely on having been told.
TEST_F(ResultsDiscardTest, AFieldThatWentUntoldIsNotPaintedEither)
{
    ASSERT_TRUE(wnd.Recompute());
    data.FreeGrid();
    EXPECT_FALSE(wnd.ShowsResults());
    EXPECT_TRUE(Paint().FindText(kNoDataNotice));
}

TEST_F(ResultsDiscardTest, WithoutResultsTheGraphIsEmptyAndTheNoticeStandsInTheMap)
{
    param.m_viewPlane = kPlaneXZ;
    wnd.m_startSet = true;
    const Point source = wnd.m_layout[kPlaneXY].map.source;
    // The start point is in pixels of the x-y map even though the x-z plane is drawn, and it must
    // be set before Recompute for the distance curve to be computed.
    wnd.m_startPoint = Point{source.x + 90, source.y - 40};
    ASSERT_TRUE(wnd.Recompute());
    ASSERT_TRUE(wnd.m_distanceCurve.shown);
    // The distance graph first, then the profiles without a chosen path.
    EXPECT_TRUE(Paint().FindText("Relative Distance Indication"));
    wnd.ClearStartPoint();
    // Hy's legend line and its curve.
    EXPECT_GT(LinesWithPen(Paint(), res.greenPen).size(), 2u);

    wnd.SetRunActive(true);
    const RecordingDrawContext dc = Paint();
    // The legend line is drawn with the same pen as the curve, so an empty graph leaves one line
    // and not none.
    EXPECT_EQ(LinesWithPen(dc, res.greenPen).size(), 1u) << "the legend only";
    EXPECT_TRUE(dc.FindText("Hy"));
    const DrawOp* notice = dc.FindText(kNoDataNotice);
    ASSERT_TRUE(notice);
    const Rect map = wnd.m_layout[kPlaneXZ].map.rect;
    EXPECT_EQ(notice->box.left, map.left);
    EXPECT_EQ(notice->box.right, map.right);
    // The notice must lie strictly inside the upper half of the map, below its top edge and above
    // its middle.
    EXPECT_GT(notice->box.top, map.top);
    EXPECT_LT(notice->box.bottom, map.top + map.Height() / 2);
    EXPECT_EQ(notice->flags, kTextCenter | kTextVCenter | kTextSingleLine);
    EXPECT_EQ(notice->font, ToFont(res.labelFont));
}

TEST_F(ResultsDiscardTest, BeforeAnyFieldThereIsNoNotice)
{
    // No Recompute yet: the layers and axes only, as a case without a field
    // has always been shown.
    data.m_valid = false;
    // True although there is no field: nothing has been computed yet, so there are no results to
    // lose.
    EXPECT_TRUE(wnd.ShowsResults());
    EXPECT_FALSE(Paint().FindText(kNoDataNotice));
    wnd.SetRunActive(true);
    wnd.SetRunActive(false);
    EXPECT_TRUE(host.calls.empty());
    // A Recompute that fails before any success neither repaints nor brings up the notice, which
    // is kept for results that have been taken off.
    EXPECT_FALSE(wnd.Recompute());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(Paint().FindText(kNoDataNotice));
}

}  // namespace
