// The view laid out again for another client area: what a new scale
// recomputes, and that a client area at the same scale recomputes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "computed_case.h"
#include "support/recording_draw_context.h"
#include "view/curve_wnd.h"
#include "view/resources.h"
#include "view/view_resize.h"

namespace {

class ViewResizeTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_computed = view_test::Compute(view_test::SmallCase()).release();
        s_inclined = view_test::Compute(view_test::SmallCase(45)).release();
    }
    static void TearDownTestSuite()
    {
        delete s_computed;
        s_computed = nullptr;
        delete s_inclined;
        s_inclined = nullptr;
    }

    void SetUp() override { Use(*s_computed); }

    // The case and a copy of its field.
    void Use(const view_test::ComputedCase& computed)
    {
        param = computed.param;
        data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
        std::memcpy(data.m_grid, computed.data.m_grid, sizeof(FieldCell) * static_cast<size_t>(data.m_cellCount));
        data.m_valid = true;
        res.InitialiseForDialog();
    }

    // A view at `scale` from its creation, computed from `start` (pixels of
    // the 96 dpi view moved with the map) when given.
    std::unique_ptr<CCurveWnd> ViewAt(double scale)
    {
        auto v = std::make_unique<CCurveWnd>();
        v->m_res = &res;
        v->m_param = &param;
        v->m_data = &data;
        v->m_messages = &messages;
        v->m_par.SetScale(scale);
        const ViewSize s = ContentSizeOf(v->m_par);
        v->OnCreate(Rect{0, 0, s.width, s.height});
        v->OnCaseValidated();
        return v;
    }

    static view_test::ComputedCase* s_computed;
    static view_test::ComputedCase* s_inclined; // a dipole at 45 degrees: families in all three planes
    CAParam param;
    CAData data;
    CResources res;
    RecordingMessages messages;
};
view_test::ComputedCase* ViewResizeTest::s_computed = nullptr;
view_test::ComputedCase* ViewResizeTest::s_inclined = nullptr;

void ExpectSamePaths(const CCurveWnd& a, const CCurveWnd& b)
{
    for (int plane = 0; plane < kPlaneCount; ++plane)
        for (int slot = 0; slot < kPathSlots; ++slot) {
            SCOPED_TRACE(testing::Message() << "plane " << plane << " slot " << slot);
            const PathRecord& p = a.Path(plane, slot);
            const PathRecord& q = b.Path(plane, slot);
            ASSERT_EQ(p.shown, q.shown);
            for (int h = 0; h < 2; ++h) {
                ASSERT_EQ(p.half[h].count, q.half[h].count);
                for (int i = 0; i < p.half[h].count; ++i)
                    ASSERT_EQ(p.half[h].points[i], q.half[h].points[i]) << i;
            }
        }
}

TEST_F(ViewResizeTest, ANewScaleLaysOutSamplesAndTracesAsAViewMadeAtIt)
{
    auto resized = ViewAt(1.0);
    resized->m_startSet = true;
    resized->m_startPoint = resized->m_layout[kPlaneXY].map.source;
    resized->m_startPoint.x += 100;
    resized->m_startPoint.y -= 60;
    ASSERT_TRUE(resized->Recompute());

    ASSERT_TRUE(ScaleView(*resized, 2.0));
    EXPECT_EQ(resized->m_clientRect, (Rect{0, 0, 1400, 1496}));
    EXPECT_EQ(resized->m_par.mapWidth, 1240);
    EXPECT_EQ(resized->m_par.sideHeight, Nearest(1240.0 * param.m_zCells / param.m_xCells));
    // The start point stays on its spot of the plane: twice as far from the source.
    const Point source = resized->m_layout[kPlaneXY].map.source;
    EXPECT_EQ(resized->m_startPoint, (Point{source.x + 200, source.y - 120}));

    auto made = ViewAt(2.0);
    made->m_startSet = true;
    made->m_startPoint = resized->m_startPoint;
    ASSERT_TRUE(made->Recompute());
    EXPECT_EQ(resized->m_layout[kPlaneXZ].map.rect, made->m_layout[kPlaneXZ].map.rect);
    // The planes not drawn are traced when they are shown.
    for (int plane : {kPlaneXZ, kPlaneYZ, kPlaneXY}) {
        param.m_viewPlane = plane;
        RecordingDrawContext dc;
        resized->PaintAll(dc);
    }
    ExpectSamePaths(*resized, *made);
    EXPECT_TRUE(resized->m_chosenPath.shown);
    EXPECT_EQ(resized->m_pathLength, made->m_pathLength);
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (int comp = 0; comp < kProfileComponents; ++comp) {
            const CurveData& c = resized->m_profile[plane][comp];
            ASSERT_TRUE(c.shown);
            for (int p = 0; p < c.count; ++p)
                ASSERT_EQ(c.offset[p], made->m_profile[plane][comp].offset[p]) << plane << " " << comp << " " << p;
        }
}

TEST_F(ViewResizeTest, ANewScaleTracesThePlaneDrawnAndTheOthersWhenShown)
{
    struct Case {
        const char* what;
        int drawn;          // the plane shown while the view is resized
        double scale;       // the new scale
        bool startSet;      // with a chosen path from a right-clicked point
    };
    const Case cases[] = {
        {"x-y, larger, with a chosen path", kPlaneXY, 1.6, true},
        {"x-z, smaller", kPlaneXZ, 0.7, false},
        {"y-z, larger, with a chosen path", kPlaneYZ, 1.3, true},
    };
    Use(*s_inclined);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        param.m_viewPlane = c.drawn;
        auto resized = ViewAt(1.0);
        resized->m_startSet = c.startSet;
        resized->m_startPoint = resized->m_layout[kPlaneXY].map.source;
        resized->m_startPoint.x += 80;
        resized->m_startPoint.y += 50;
        ASSERT_TRUE(resized->Recompute());
        ASSERT_TRUE(ScaleView(*resized, c.scale));
        // Only the plane drawn has been traced in the new frames.
        for (int plane = 0; plane < kPlaneCount; ++plane) {
            EXPECT_EQ(resized->m_search.Stale(plane), plane != c.drawn) << plane;
            if (plane == c.drawn)
                continue;
            for (int slot = 0; slot < kPathSlots; ++slot)
                ASSERT_FALSE(resized->Path(plane, slot).shown) << plane << " " << slot;
        }
        EXPECT_EQ(resized->m_chosenPath.shown, c.startSet);

        auto made = ViewAt(c.scale);
        made->m_startSet = c.startSet;
        made->m_startPoint = resized->m_startPoint;
        ASSERT_TRUE(made->Recompute());
        EXPECT_EQ(resized->m_pathLength, made->m_pathLength);
        EXPECT_EQ(resized->m_chosenPath.half[0].count, made->m_chosenPath.half[0].count);
        // Switched to each plane in turn, the view paints the families a
        // fresh computation at the new scale traces.
        for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ}) {
            param.m_viewPlane = plane;
            RecordingDrawContext dc;
            resized->PaintAll(dc);
            EXPECT_FALSE(resized->m_search.Stale(plane));
            EXPECT_TRUE(resized->Path(plane, 0).shown || resized->Path(plane, 1).shown) << plane;
        }
        ExpectSamePaths(*resized, *made);
    }
}

TEST_F(ViewResizeTest, AFullRecomputeLeavesNoPlaneToTraceLater)
{
    param.m_viewPlane = kPlaneXZ;
    auto v = ViewAt(1.0);
    ASSERT_TRUE(v->Recompute());
    ASSERT_TRUE(ScaleView(*v, 1.4));
    ASSERT_TRUE(v->m_search.Stale(kPlaneXY));
    ASSERT_TRUE(v->Recompute());
    for (int plane = 0; plane < kPlaneCount; ++plane)
        EXPECT_FALSE(v->m_search.Stale(plane)) << plane;
    EXPECT_TRUE(v->Path(kPlaneXY, 0).shown);
}

TEST_F(ViewResizeTest, AClientAreaAtTheSameScaleRecomputesNothing)
{
    auto v = ViewAt(1.0);
    ASSERT_TRUE(v->Recompute());
    // A mark no recomputation would leave.
    v->Path(kPlaneXY, 0).half[0].points[0] = Point{-7, -7};
    v->m_profile[kPlaneXZ][kCompHx].offset[0] = 12345;
    // Wider only: the height still decides the scale.
    const ViewSize size = FitViewTo(*v, 1400, 748);
    EXPECT_EQ(size, (ViewSize{700, 748}));
    EXPECT_FALSE(ScaleView(*v, 1.0));
    EXPECT_EQ(v->Path(kPlaneXY, 0).half[0].points[0], (Point{-7, -7}));
    EXPECT_EQ(v->m_profile[kPlaneXZ][kCompHx].offset[0], 12345);
}

TEST_F(ViewResizeTest, WithoutAFieldToReadWhatWasDrawnInTheOldFramesIsHidden)
{
    auto v = ViewAt(1.0);
    ASSERT_TRUE(v->Recompute());
    v->SetRunActive(true);
    ASSERT_TRUE(ScaleView(*v, 1.3));
    for (int plane = 0; plane < kPlaneCount; ++plane)
        for (int slot = 0; slot < kPathSlots; ++slot)
            EXPECT_FALSE(v->Path(plane, slot).shown);
    EXPECT_FALSE(v->m_profile[kPlaneXZ][kCompHtot].shown);
    EXPECT_FALSE(v->m_chosenPath.shown);
    EXPECT_EQ(v->m_par.mapWidth, Nearest(620 * 1.3));
    // The run's end recomputes them in the new frames.
    v->SetRunActive(false);
    ASSERT_TRUE(v->Recompute());
    EXPECT_TRUE(v->Path(kPlaneXY, 0).shown);
}

TEST_F(ViewResizeTest, TheFramesTheMouseWasHandledInStayCurrent)
{
    auto v = ViewAt(1.0);
    ASSERT_TRUE(v->Recompute());
    v->SelectPlane(kPlaneXY);
    ASSERT_TRUE(ScaleView(*v, 1.5));
    EXPECT_EQ(v->m_curMap, &v->m_layout[kPlaneXY].map);
}

} // namespace
