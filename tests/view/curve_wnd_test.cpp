// The view window's state: creation, the layout from the last validated
// case and Recompute, on a small computed case.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "computed_case.h"
#include "view/curve_wnd.h"
#include "view/resources.h"

namespace {

// Checks the view window's state without painting it: what creation leaves behind, when the layout
// changes, and what a successful or refused Recompute does to curves and paths. One small case is
// computed for the whole suite and shared through a static pointer. SetUp copies its parameters
// and grid into the fixture, connects the window to them, then calls OnCreate and OnCaseValidated
// in that order. Tests can therefore spoil their copy freely, and they read results from the
// window's public members and from the recorded messages and host calls.
class CurveWndTest : public testing::Test {
protected:
    // The computation runs once for the suite; release() passes ownership to the static pointer,
    // which TearDownTestSuite must delete.
    static void SetUpTestSuite() { s_computed = view_test::Compute(view_test::SmallCase()).release(); }
    static void TearDownTestSuite()
    {
        delete s_computed;
        s_computed = nullptr;
    }

    void SetUp() override
    {
        param = s_computed->param;
        // The allocation has to come before the copy, because it provides both m_grid and the
        // m_cellCount that sizes the copy.
        data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
        std::memcpy(data.m_grid, s_computed->data.m_grid,
                    sizeof(FieldCell) * static_cast<size_t>(data.m_cellCount));
        // No run filled this grid, so the flag is set by hand; Recompute refuses a grid whose
        // m_valid is false.
        data.m_valid = true;
        res.InitialiseForDialog();
        wnd.m_res = &res;
        wnd.m_param = &param;
        wnd.m_data = &data;
        wnd.m_messages = &messages;
        wnd.m_host = &host;
        wnd.OnCreate(view_test::ClientRect96());
        wnd.OnCaseValidated();
    }

    // Adds the shown flags as 0 or 1 over all slots of one plane, giving the number of visible
    // paths.
    int ShownPaths(int plane) const
    {
        int n = 0;
        for (int slot = 0; slot < kPathSlots; ++slot)
            n += wnd.Path(plane, slot).shown;
        return n;
    }

    static view_test::ComputedCase* s_computed;
    CAParam param;
    CAData data;
    CResources res;
    RecordingMessages messages;
    view_test::RecordingHost host;
    // Declared last and so destroyed first, while the objects its pointers refer to still exist.
    CCurveWnd wnd;
};

view_test::ComputedCase* CurveWndTest::s_computed = nullptr;

TEST_F(CurveWndTest, CreationGivesCurvesAndRecordsTheirLabelsAndPens)
{
    const char* labels[] = {"Hx", "Hy", "Hz", "Htot"};
    // Pens are compared by address: a curve refers to the pen inside the resources, which must
    // therefore outlive the window.
    const PenDesc* pens[] = {&res.bluePen, &res.greenPen, &res.redPen, &res.blackPen};
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (int comp = 0; comp < kProfileComponents; ++comp) {
            const CurveData& c = wnd.m_profile[plane][comp];
            EXPECT_EQ(c.label, labels[comp]);
            EXPECT_EQ(c.pen, pens[comp]);
            EXPECT_FALSE(c.shown);
            EXPECT_EQ(c.count, kMaxCurvePoints);
            EXPECT_EQ(c.value[kMaxCurvePoints - 1], 0.0);
        }
    EXPECT_EQ(wnd.m_profile[kPlaneXY][0].label, ""); // the horizontal plane has none
    EXPECT_EQ(wnd.m_distanceCurve.label, "Relative Distance Indication");
    EXPECT_EQ(wnd.m_distanceCurve.pen, &res.redPen);
    EXPECT_EQ(wnd.m_distanceCurve.count, kMaxCurvePoints);
    EXPECT_FALSE(wnd.m_distanceCurve.shown);
    for (int plane = 0; plane < kPlaneCount; ++plane)
        for (int slot = 0; slot < kPathSlots; ++slot) {
            const PathRecord& r = wnd.Path(plane, slot);
            EXPECT_FALSE(r.shown);
            EXPECT_EQ(r.pen, PathPen::Blue);
            EXPECT_EQ(r.half[0].count + r.half[1].count, 0);
        }
    EXPECT_EQ(wnd.m_chosenPath.pen, PathPen::Red);
    EXPECT_EQ(wnd.m_clientRect, view_test::ClientRect96());
}

TEST_F(CurveWndTest, LayoutFollowsOnlyTheValidatedCase)
{
    // A copy, not a reference, so that it keeps the old layout for the comparisons below.
    const PlaneLayouts before = wnd.m_layout;
    // The side maps keep the proportions of the cells: 620 * 21 / 41 = 317.56, rounded to 318.
    EXPECT_EQ(wnd.m_par.sideHeight, 318);
    // Entries taken without validating reshape nothing.
    param.m_xCells = 101;
    param.m_zCells = 51;
    // Even a direct call works from the counts of the last validation, not from the 101 and 51
    // just entered.
    wnd.ComputeLayout();
    EXPECT_EQ(wnd.m_layout[kPlaneXY].map.hCells, before[kPlaneXY].map.hCells);
    EXPECT_EQ(wnd.m_layout[kPlaneXZ].map.rect, before[kPlaneXZ].map.rect);
    EXPECT_EQ(wnd.m_par.sideHeight, 318);
    // A validation does.
    wnd.OnCaseValidated();
    EXPECT_EQ(wnd.m_par.sideHeight, 313); // 620 * 51 / 101 = 313.07
    EXPECT_EQ(wnd.m_layout[kPlaneXY].map.hCells, 101);
}

TEST_F(CurveWndTest, RecomputeFillsProfilesAndFamiliesAndRepaints)
{
    ASSERT_TRUE(wnd.Recompute());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"invalidate+erase", "update"}));
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (const CurveData& c : wnd.m_profile[plane]) {
            EXPECT_TRUE(c.shown);
            // Creation left the count at kMaxCurvePoints; a computed profile has one point per
            // cell across, in the y-z plane too.
            EXPECT_EQ(c.count, param.m_xCells);
        }
    // The field peaks near the source column: Htot reaches the graph heigh
    int peak = 0;
    for (int p = 0; p < param.m_xCells; ++p)
        peak = std::max(peak, wnd.m_profile[kPlaneXZ][kCompHtot].offset[p]);
    // Offsets are scaled to the axis, so the largest Htot value takes exactly its full length.
    EXPECT_EQ(peak, wnd.m_layout[kPlaneXZ].profile.vAxis.length);
    // A horizontal dipole: paths in the x-y and x-z planes, none in y-z.
    EXPECT_GT(ShownPaths(kPlaneXY), 0);
    EXPECT_GT(ShownPaths(kPlaneXZ), 0);
    EXPECT_FALSE(param.m_noSearchXY);
    EXPECT_TRUE(param.m_noSearchYZ);
    // No start point has been set, so the families are searched but there is no chosen path or
    // distance curve.
    EXPECT_FALSE(wnd.m_chosenPath.shown);
    EXPECT_FALSE(wnd.m_distanceCurve.shown);
    EXPECT_EQ(wnd.m_distanceCurve.count, kMaxPathPoints);
}

TEST_F(CurveWndTest, AChosenPointIsSearchedAgainAfterTheFamilies)
{
    const MapFrame& xy = wnd.m_layout[kPlaneXY].map;
    wnd.m_startSet = true;
    // The start lies 90 pixels right of the source and 40 above it, since y grows downwards.
    wnd.m_startPoint = Point{xy.source.x + 90, xy.source.y - 40};
    ASSERT_TRUE(wnd.Recompute());
    EXPECT_EQ(wnd.m_curMap, &wnd.m_layout[kPlaneXY].map);
    ASSERT_TRUE(wnd.m_chosenPath.shown);
    const HalfPath& h0 = wnd.m_chosenPath.half[0];
    const HalfPath& h1 = wnd.m_chosenPath.half[1];
    EXPECT_TRUE((h0.count == 0) != (h1.count == 0)); // exactly one sense kept
    EXPECT_TRUE(wnd.m_distanceCurve.shown);
    // One half is empty, so the sum is simply the point count of the half that was kept.
    EXPECT_EQ(wnd.m_distanceCurve.count, h0.count + h1.count);
    EXPECT_GT(wnd.m_pathLength, 0.0);

    // A start from which no sense is kept hides the earlier curve as well.
    wnd.m_startPoint = Point{xy.rect.left - 5, xy.rect.top};
    // Recompute still succeeds: finding no path from the chosen point is not a failure.
    ASSERT_TRUE(wnd.Recompute());
    EXPECT_FALSE(wnd.m_chosenPath.shown);
    EXPECT_FALSE(wnd.m_distanceCurve.shown);
}

// Recompute without the case's field shows the message and leaves every
// curve and path as it was; the picture drops them at once.
TEST_F(CurveWndTest, RecomputeWithoutTheCasesFieldChangesNothing)
{
    struct Spoil {
        const char* what;
        std::function<void()> apply;
    };
    // The lambdas capture the fixture, so they act on whatever SetUp has loaded by the time they
    // are called.
    const Spoil spoils[] = {
        {"no grid", [this] { data.FreeGrid(); }},
        {"run not complete", [this] { data.m_valid = false; }},
        {"x cells taken without validating", [this] { param.m_xCells = 43; }},
        {"case validated for other counts",
         [this] {
             // The entries match the grid again at the end (21 levels), but the last validation
             // was for 19. Comparing the grid with the entries alone would miss this.
             param.m_zCells = 19;
             wnd.OnCaseValidated();
             param.m_zCells = 21;
         }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.what);
        // Reloads the case by hand, so that one spoil does not carry over into the next. The
        // fixture's members are not constructed anew, which is why the recorded calls and messages
        // are cleared separately in this loop.
        TearDown();
        SetUp();
        // A good result must exist first, or there would be nothing for the refused call to
        // preserve.
        ASSERT_TRUE(wnd.Recompute());
        host.calls.clear();
        const int shown = ShownPaths(kPlaneXY);
        const int offset = wnd.m_profile[kPlaneXZ][kCompHtot].offset[20];
        // Set by hand, as no start point was chosen; the refused Recompute must leave even this
        // flag alone.
        wnd.m_chosenPath.shown = true;
        s.apply();
        EXPECT_FALSE(wnd.Recompute());
        EXPECT_EQ(messages.shown, (std::vector<std::string>{"No valid data available."}));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"invalidate+erase", "update"}));
        // Visibility is decided apart from the shown flags: the window reports no results while
        // the flags and offsets checked below keep their values.
        EXPECT_FALSE(wnd.ShowsResults());
        EXPECT_TRUE(wnd.m_chosenPath.shown);
        EXPECT_EQ(ShownPaths(kPlaneXY), shown);
        EXPECT_TRUE(wnd.m_profile[kPlaneXZ][kCompHtot].shown);
        EXPECT_EQ(wnd.m_profile[kPlaneXZ][kCompHtot].offset[20], offset);
        messages.shown.clear();
    }
}

} // namespace
