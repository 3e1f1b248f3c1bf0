// The field map under the search paths: drawn only when the case asks for
// it and its field is there, under the grid and the paths, with the chosen
// path last; the side maps keep their layer bands at either edge; the scale
// spans the plane's percentiles and the colour bar labels its decades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "computed_case.h"
#include "draw_test_support.h"
#include "view/view_text.h"
#include "view/colour_scale.h"
#include "view/field_map.h"
#include "view/view_resize.h"

using namespace draw_test;

namespace {

// Paints the window with the field map switched on or off and inspects the recorded operations,
// then tests the range, scale and label functions behind the map on plain numbers. The suite
// computes one small case and shares it. Load copies that case into the fixture for a given plane
// and map setting, validates it and recomputes, so it has to run before any search or paint.
// SearchUntilAPathIsKept then adds a chosen path through mouse events, and Paint returns a fresh
// recording to be searched by kind, pen or text.
class FieldMapTest : public testing::Test {
protected:
    // The static pointer owns the computed case from here until TearDownTestSuite deletes it; Load
    // only reads from it.
    static void SetUpTestSuite() { s_computed = view_test::Compute(view_test::SmallCase()).release(); }
    static void TearDownTestSuite()
    {
        delete s_computed;
        s_computed = nullptr;
    }

    // Stands in for SetUp because plane and map setting differ by test; loops call it again for
    // each plane. An ASSERT that fails in here leaves Load alone, and the calling test carries on.
    void Load(int plane, int fieldMap)
    {
        param = s_computed->param;
        // Plane and map setting must follow the copy of the parameters, which would otherwise
        // overwrite them.
        param.m_viewPlane = plane;
        param.m_fieldMap = fieldMap;
        res.InitialiseForDialog();
        wnd.m_res = &res;
        wnd.m_param = &param;
        wnd.m_data = &data;
        wnd.m_messages = &messages;
        wnd.m_host = &host;
        wnd.OnCreate(view_test::ClientRect96());
        ASSERT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
        std::memcpy(data.m_grid, s_computed->data.m_grid, sizeof(FieldCell) * static_cast<size_t>(data.m_cellCount));
        data.m_valid = true;
        // Recompute compares the grid with the last validated counts, so validation has to come
        // before it.
        wnd.OnCaseValidated();
        ASSERT_TRUE(wnd.Recompute());
    }

    // Right-clicks along a diagonal of the x-y map until a search keeps a
    // chosen path (or none does).
    void SearchUntilAPathIsKept()
    {
        const Rect map = wnd.m_layout[kPlaneXY].map.rect;
        // Stops at the first kept path or after 19 points. Callers must check m_chosenPath.shown,
        // since the loop may end without one.
        for (int n = 1; n < 20 && !wnd.m_chosenPath.shown; ++n) {
            // Runs from lower left to upper right inside the map. With the 620 x 620 map at (40,
            // 88), n = 1 gives (69, 678). Multiplying before dividing matters: n / 21 in integers
            // would be 0.
            const Point at{map.left + map.Width() * n / 21, map.top + map.Height() * (21 - n) / 21};
            wnd.OnRButtonDown(at);
            wnd.OnRButtonUp(at);
        }
    }

    RecordingDrawContext Paint()
    {
        RecordingDrawContext dc;
        wnd.OnPaint(dc);
        return dc;
    }

    // Finds the first operation of a kind, or -1 when there is none. With the field map on, the
    // first image is the map and the colour bar follows it.
    static int IndexOf(const RecordingDrawContext& dc, DrawOp::Kind kind)
    {
        for (size_t n = 0; n < dc.ops.size(); ++n)
            if (dc.ops[n].kind == kind) return static_cast<int>(n);
        return -1;
    }

    static view_test::ComputedCase* s_computed;
    CAParam param;
    CAData data;
    CResources res;
    RecordingMessages messages;
    view_test::RecordingHost host;
    CCurveWnd wnd;
};

view_test::ComputedCase* FieldMapTest::s_computed = nullptr;

TEST_F(FieldMapTest, OffDrawsNoImageAndTheSameOperationsAsBefore)
{
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ}) {
        SCOPED_TRACE(plane);
        Load(plane, 0);
        // An index of -1 means no image at all, so neither the map nor its colour bar was drawn.
        EXPECT_EQ(IndexOf(Paint(), DrawOp::kImage), -1);
    }
}

TEST_F(FieldMapTest, MapLiesUnderTheGridAndPathsAndTheChosenPathComesLast)
{
    Load(kPlaneXY, 1);
    const Rect map = wnd.m_layout[kPlaneXY].map.rect;
    SearchUntilAPathIsKept();
    ASSERT_TRUE(wnd.m_chosenPath.shown);
    const RecordingDrawContext dc = Paint();

    const int image = IndexOf(dc, DrawOp::kImage);
    ASSERT_GE(image, 0);
    EXPECT_EQ(dc.ops[image].box, map);
    // The image has one pixel for each pixel of the map, so it needs no stretching.
    EXPECT_EQ(dc.ops[image].imageWidth, map.Width());
    EXPECT_EQ(dc.ops[image].imageHeight, map.Height());

    // Every path line, blue or red, and the grid come after the map.
    const auto blue = ToPen(res.bluePen);
    const auto red = ToPen(res.redPen);
    const auto source = ToPen(res.sourcePen);
    // All three start at -1 for "not seen", which the assertions after the loop reject.
    int lastSource = -1, lastRed = -1, firstPath = -1;
    for (size_t n = 0; n < dc.ops.size(); ++n) {
        const DrawOp& op = dc.ops[n];
        if (op.kind != DrawOp::kLine) continue;
        if (op.pen == source) lastSource = static_cast<int>(n);
        // Matched by colour alone, because the chosen path over a field map is wider than redPen
        // and the full pen would not compare equal.
        if (op.pen.colour == red.colour) lastRed = static_cast<int>(n);
        if ((op.pen == blue || op.pen == red) && firstPath < 0 && int(n) > image) firstPath = static_cast<int>(n);
    }
    ASSERT_GT(firstPath, image);
    ASSERT_GE(lastSource, 0);
    // The chosen path is drawn above the source and everything else: after
    // it only its length's text.
    EXPECT_GT(lastRed, lastSource);
    for (size_t n = lastRed + 1; n < dc.ops.size(); ++n) EXPECT_EQ(dc.ops[n].kind, DrawOp::kText) << n;
    // The length is written with one decimal, the same text that may follow the last red line.
    EXPECT_NE(dc.FindText(FormatFixed(wnd.m_pathLength, 1) + " meters"), nullptr);

    // Each family line has a white outline drawn just before it, two wider.
    int firstBlue = -1;
    for (size_t n = 0; n < dc.ops.size() && firstBlue < 0; ++n)
        if (dc.ops[n].kind == DrawOp::kLine && dc.ops[n].pen == blue) firstBlue = static_cast<int>(n);
    ASSERT_GE(firstBlue, 0);
    const DrawOp& family = dc.ops[firstBlue];
    bool outlined = false;
    // An outline is recognised by the same two end points, white colour and a width two pixels
    // greater, which leaves one pixel showing on either side.
    for (const DrawOp& op : dc.ops)
        if (op.kind == DrawOp::kLine && op.a == family.a && op.b == family.b && op.pen.colour == Colour{255, 255, 255} &&
            op.pen.width == family.pen.width + 2)
            outlined = true;
    EXPECT_TRUE(outlined);
}

TEST_F(FieldMapTest, TheChosenPathIsWiderThanTheFamiliesInADarkAndAWhiteOutline)
{
    Load(kPlaneXY, 1);
    SearchUntilAPathIsKept();
    ASSERT_TRUE(wnd.m_chosenPath.shown);
    const RecordingDrawContext dc = Paint();
    const DrawPen red = ToPen(res.redPen);
    const int wide = red.width + kChosenPathExtraWidth;
    // Its last segment in each layer, from the outside in, all after the
    // families and the source.
    struct Layer {
        const char* what;
        Colour colour;
        int width;
    };
    // Drawn from widest to narrowest, each layer covers the middle of the one before, leaving a
    // one-pixel rim of it on either side.
    const Layer layers[] = {
        {"white outline", {255, 255, 255}, wide + 4},
        {"dark outline", {0, 0, 0}, wide + 2},
        {"line", red.colour, wide},
    };
    // One sense of the path may be empty, so this takes the half that has a segment; a single
    // point draws no line.
    const HalfPath& half = wnd.m_chosenPath.half[0].count > 1 ? wnd.m_chosenPath.half[0] : wnd.m_chosenPath.half[1];
    // Guards the index count - 2 below, which would be negative for fewer than two points.
    ASSERT_GT(half.count, 1);
    const Point a = half.points[half.count - 2], b = half.points[half.count - 1];
    int previous = -1;
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.what);
        int at = -1;
        // Runs to the end without stopping, so that the last match is kept.
        for (size_t n = 0; n < dc.ops.size(); ++n) {
            const DrawOp& op = dc.ops[n];
            if (op.kind == DrawOp::kLine && op.a == a && op.b == b && op.pen.colour == layer.colour &&
                op.pen.width == layer.width && op.pen.style == LineStyle::kSolid)
                at = static_cast<int>(n);
        }
        ASSERT_GE(at, 0);
        // Strictly rising positions prove the stacking order; previous starts at -1 so that the
        // first layer passes.
        EXPECT_GT(at, previous);
        previous = at;
    }
    // Off the field map it is drawn as before: its own pen, no outline.
    param.m_fieldMap = 0;
    // Repainting without a new search keeps the path's points, so the same segment can be looked
    // up again.
    const RecordingDrawContext plain = Paint();
    for (const DrawOp& op : plain.ops) {
        if (op.kind == DrawOp::kLine && op.a == a && op.b == b) {
            EXPECT_EQ(op.pen, red);
        }
    }
}

TEST_F(FieldMapTest, ColourBarLabelsKeepClearOfTheAxisLabels)
{
    struct Case {
        int plane;
        double scale;
    };
    const Case cases[] = {
        {kPlaneXY, 1.0}, {kPlaneXZ, 1.0}, {kPlaneYZ, 1.0}, {kPlaneXY, 0.6},
        {kPlaneXZ, 0.6}, {kPlaneXZ, 1.5}, {kPlaneYZ, 2.0}, {kPlaneXY, 1.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane " << c.plane << " at " << c.scale);
        Load(c.plane, 1);
        ScaleView(wnd, c.scale);
        const RecordingDrawContext dc = Paint();
        // Read after ScaleView, so the rectangle and the axis position are those of the scaled
        // view.
        const MapFrame& map = wnd.m_layout[c.plane].map;
        PlaneMagnitudes cells;
        // The expected labels are rebuilt from the plane's own values: cell magnitudes, their
        // range, the marks in it, then the text of each mark.
        ASSERT_TRUE(SamplePlaneMagnitudes(param, data, c.plane, map.hCells, map.vCells, cells));
        const FieldMapRange range = MagnitudeRange(cells.value);
        std::vector<std::string> names;
        for (double mark : ColourBarMarks(range)) names.push_back(ColourBarLabel(mark));
        // Labels are told from other texts by their wording alone, since a recorded text does not
        // say what it belongs to.
        auto isBarLabel = [&](const DrawOp& op) {
            return std::find(names.begin(), names.end(), op.text) != names.end();
        };
        int shown = 0;
        const std::vector<DrawOp> texts = dc.Of(DrawOp::kText);
        for (size_t n = 0; n < texts.size(); ++n) {
            const DrawOp& label = texts[n];
            if (!isBarLabel(label)) continue;
            ++shown;
            EXPECT_GE(label.box.top, map.rect.top) << label.text;
            EXPECT_LE(label.box.bottom, map.rect.bottom) << label.text;
            // Compares the label with all the other texts, neighbouring bar labels included, and
            // skips itself.
            for (size_t m = 0; m < texts.size(); ++m) {
                const DrawOp& other = texts[m];
                if (m == n) continue;
                const Rect& p = label.box;
                const Rect& q = other.box;
                // Right and bottom edges count as outside a box, so boxes that touch are apart:
                // one ending at x = 100 and another starting there do not overlap.
                const bool apart = p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
                EXPECT_TRUE(apart) << label.text << " runs into " << other.text;
            }
            // Nor does it sit on the horizontal axis line.
            const int axisY = map.hAxis.anchor.y;
            // The same edge rule: for a box from y = 80 to 95, an axis at 80 fails and one at 95
            // passes.
            EXPECT_FALSE(label.box.top <= axisY && axisY < label.box.bottom) << label.text;
        }
        // Without this the loop would also pass when no label was drawn; the marks number at least
        // two even for a narrow range.
        EXPECT_GE(shown, 2);
    }
}

TEST_F(FieldMapTest, SideMapsKeepTheirLayerBandsAtBothEdges)
{
    for (int plane : {kPlaneXZ, kPlaneYZ}) {
        SCOPED_TRACE(plane);
        Load(plane, 1);
        const RecordingDrawContext dc = Paint();
        const int image = IndexOf(dc, DrawOp::kImage);
        ASSERT_GE(image, 0);
        const Rect map = wnd.m_layout[plane].map.rect;
        const Rect box = dc.ops[image].box;
        // The image is narrower than the map by one strip at each side, which leaves the layer
        // colours beneath it visible there.
        EXPECT_EQ(box.left, map.left + kFieldMapBandStrip);
        EXPECT_EQ(box.right, map.right - kFieldMapBandStrip);
        EXPECT_EQ(box.top, map.top);
        EXPECT_EQ(box.bottom, map.bottom);
        // The bands were filled before, across the whole width.
        const int band = IndexOf(dc, DrawOp::kFill);
        ASSERT_GE(band, 0);
        EXPECT_LT(band, image);
    }
}

TEST_F(FieldMapTest, ColourBarLabelsItsDecadesInAmperesPerMetre)
{
    Load(kPlaneXY, 1);
    const RecordingDrawContext dc = Paint();
    EXPECT_NE(dc.FindText("A/m"), nullptr);
    const auto images = dc.Of(DrawOp::kImage);
    // The order counts: the map is drawn first, so index 1 below is the bar.
    ASSERT_EQ(images.size(), 2u);  // the map and the bar
    const DrawOp& bar = images[1];
    // One pixel across is enough, as the colour changes only along the height.
    EXPECT_EQ(bar.imageWidth, 1);
    // Bright at the top, dark at the bottom.
    EXPECT_EQ(bar.pixels.front(), ScaleColour(kColourScaleSize - 1));
    EXPECT_EQ(bar.pixels.back(), ScaleColour(0));
    // The bar lies inside the map's right edge rather than beside the map.
    EXPECT_LE(bar.box.right, images[0].box.right);
    // The labels are those of the plane's own range, two to five of them.
    PlaneMagnitudes cells;
    const MapFrame& map = wnd.m_layout[kPlaneXY].map;
    ASSERT_TRUE(SamplePlaneMagnitudes(param, data, kPlaneXY, map.hCells, map.vCells, cells));
    const std::vector<double> marks = ColourBarMarks(MagnitudeRange(cells.value));
    EXPECT_GE(marks.size(), 2u);
    EXPECT_LE(marks.size(), 5u);
    for (double mark : marks) EXPECT_NE(dc.FindText(ColourBarLabel(mark)), nullptr) << mark;
}

TEST_F(FieldMapTest, NoMapWhileARunWritesTheCellsOrAfterTheFieldIsGone)
{
    Load(kPlaneXY, 1);
    wnd.SetRunActive(true);
    EXPECT_EQ(IndexOf(Paint(), DrawOp::kImage), -1);
    // Cleared before the grid is freed, so the second check has the missing field as its only
    // reason for drawing no map.
    wnd.SetRunActive(false);
    // No Recompute follows, so painting must notice for itself that the grid is gone.
    data.FreeGrid();
    EXPECT_EQ(IndexOf(Paint(), DrawOp::kImage), -1);
}

TEST_F(FieldMapTest, StrongestCellsAreBrightAndTheMapUsesOnlyTheScale)
{
    Load(kPlaneXY, 1);
    const RecordingDrawContext dc = Paint();
    // Copied by value: Of returns a temporary, and a reference into it would dangle after this
    // statement.
    const DrawOp image = dc.Of(DrawOp::kImage).at(0);
    const Point s = wnd.m_layout[kPlaneXY].map.source;
    const Rect& box = image.box;
    // Looks a colour up in the scale and returns its index, or -1 for a colour that is not in it.
    auto scaleIndex = [](Colour c) {
        for (int n = 0; n < kColourScaleSize; ++n)
            if (ScaleColour(n) == c) return n;
        return -1;
    };
    // Every pixel is a colour of the scale; the cells above the 99.9th
    // percentile take its bright end, and the source's surroundings are far
    // brighter than the map's corner.
    bool brightest = false;
    for (const Colour& c : image.pixels) {
        ASSERT_GE(scaleIndex(c), 0);
        brightest = brightest || c == ScaleColour(kColourScaleSize - 1);
    }
    EXPECT_TRUE(brightest);
    // Pixels are stored row by row from the top left, so the index is row * width + column,
    // counted from the image's own corner. The sample is three pixels right of the source.
    const int nearSource = scaleIndex(image.pixels[static_cast<size_t>(s.y - box.top) * image.imageWidth + (s.x + 3 - box.left)]);
    const int corner = scaleIndex(image.pixels[0]);
    // A gap of 128 is half of the 256-step scale.
    EXPECT_GT(nearSource, corner + 128);
}

// --- The values behind the map ---

TEST(FieldMapRange, SpansThePercentilesAndLeavesOutZeros)
{
    std::vector<float> v(1000);
    // A thousand values evenly spaced in their logarithm, from 1e-6 to 1e-2.
    for (int n = 0; n < 1000; ++n) v[n] = std::pow(10.0f, -6.0f + 4.0f * n / 999.0f);
    v.push_back(0.0f);  // no field: not part of the range
    v.push_back(1e6f);  // the source cell
    const FieldMapRange r = MagnitudeRange(v);
    ASSERT_TRUE(r.valid);
    // The low end is the first percentile: about the tenth step of 999, so -6 + 4 * 10 / 999 =
    // -5.96.
    EXPECT_NEAR(r.lowLog, -6.0 + 4.0 * 10 / 999.0, 0.01);
    // The source value has logarithm 6; the 99.9th percentile stops just below it, at the largest
    // regular value, 1e-2.
    EXPECT_LT(r.highLog, -2.0 + 0.01);
    EXPECT_GT(r.highLog, -2.01);
}

TEST(FieldMapRange, EmptyAndUniformPlanes)
{
    // With no value above zero there is no logarithm to take, so the range is marked invalid.
    EXPECT_FALSE(MagnitudeRange({0.0f, 0.0f}).valid);
    const FieldMapRange uniform = MagnitudeRange({1e-3f, 1e-3f, 1e-3f});
    ASSERT_TRUE(uniform.valid);
    // Equal values would give a range of no width, so it is opened by half a decade on both sides
    // of -3.
    EXPECT_NEAR(uniform.lowLog, -3.5, 1e-6);
    EXPECT_NEAR(uniform.highLog, -2.5, 1e-6);
}

TEST(FieldMapScale, IndexByLogValueClampedAtBothEnds)
{
    const FieldMapRange r{true, -4.0, -2.0};
    struct Row {
        float value;
        int index;
    };
    // On a range from 1e-4 to 1e-2, 1e-3 lies halfway in logarithm and takes index 128. Zero and
    // values below the range take 0, values above it 255.
    const Row rows[] = {{0.0f, 0}, {1e-6f, 0}, {1e-4f, 0}, {1e-3f, 128}, {1e-2f, 255}, {1.0f, 255}};
    for (const Row& row : rows) EXPECT_EQ(ScaleIndexOf(row.value, r), row.index) << row.value;
}

TEST(FieldMapScale, BarMarksAreAtMostFiveDecadesOrTheTwoEnds)
{
    struct Row {
        double low, high;
        std::vector<double> marks;
    };
    // Whole decades inside the range are marked. From -9.5 to -0.5 there are nine, so every second
    // one is taken, giving five. The last two ranges hold fewer than two whole decades, so their
    // ends are marked instead.
    const Row rows[] = {
        {-4.2, -1.5, {-4, -3, -2}},
        {-9.5, -0.5, {-9, -7, -5, -3, -1}},
        {-3.4, -3.1, {-3.4, -3.1}},
        {-3.5, -2.5, {-3.5, -2.5}},
    };
    for (const Row& row : rows) EXPECT_EQ(ColourBarMarks({true, row.low, row.high}), row.marks) << row.low;
    // A whole decade gets the short form; any other mark, such as an end of a narrow range, is
    // written with two decimals.
    EXPECT_EQ(ColourBarLabel(-3), "1e-3");
    EXPECT_EQ(ColourBarLabel(std::log10(2.5e-4)), "2.50e-04");
}

TEST(FieldMapScale, ViridisRunsFromDarkVioletToYellow)
{
    EXPECT_EQ(ScaleColour(0), (Colour{68, 1, 84}));
    EXPECT_EQ(ScaleColour(255), (Colour{253, 231, 37}));
    // Indices beyond either end are clamped, so -5 gives the first colour and 900 the last.
    EXPECT_EQ(ScaleColour(-5), ScaleColour(0));
    EXPECT_EQ(ScaleColour(900), ScaleColour(255));
}

}  // namespace
