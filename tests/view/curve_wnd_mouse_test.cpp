// The mouse handlers against their state table: what each event changes
// and what it asks of the window.
#include <gtest/gtest.h>

#include <functional>

#include "draw_test_support.h"

using namespace draw_test;

namespace {

using Calls = std::vector<std::string>;
// What a repaint of the whole window leaves in the host's log. A partial one is logged as
// "invalidate box" instead.
const Calls kRepaint = {"invalidate", "update"};

// Strings the expected calls together in order; the comparison is exact, so a repeated repaint has
// to be listed twice.
Calls Join(std::initializer_list<Calls> parts)
{
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Shared edges count as covered, so a rectangle covers itself.
bool Covers(const Rect& outer, const Rect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Paints into a recording surface whenever the view asks for an update, as
// a window would, so that read-out boxes get placed.
class PaintingHost : public BoxRecordingHost {
public:
    // Must be set before the first UpdateNow, which uses it unchecked.
    CCurveWnd* wnd = nullptr;
    void UpdateNow() override
    {
        // The base class logs the update first; the painting then happens within the same call, so
        // the read-out box is already placed when the mouse handler returns.
        BoxRecordingHost::UpdateNow();
        RecordingDrawContext dc;
        wnd->OnPaint(dc);
    }
};

// The first painting goes straight to the window rather than through the host. It gives the mouse
// handlers a map to test points against and leaves the log without an update of its own.
struct MouseView : View {
    explicit MouseView(int plane = kPlaneXY) : View(view_test::DefaultCase(), plane)
    {
        painter.wnd = &wnd;
        wnd.m_host = &painter;
        RecordingDrawContext first;
        wnd.OnPaint(first);  // the map painted last is the plane's
    }
    PaintingHost painter;
};

const Point kInside{200, 650};  // inside every map of the default case
const Point kOutside{5, 5};

}  // namespace

TEST(CurveWndMouse, StateTable)
{
    // The events run on a fresh view; calls is the complete log they must leave, and the three
    // flags are the state afterwards.
    struct Case {
        const char* name;
        int plane;
        bool startSet;
        std::function<void(CCurveWnd&)> events;
        Calls calls;
        bool leftDrag, rightDrag, startAfter;
    };
    // Some rows differ in ways easily lost. With no start point set, a left press outside asks for
    // nothing, while a right press there still repaints. A right press inside x-y chooses the
    // point without capturing the mouse, but in a side map it captures and starts a drag. A
    // release repaints and lets go of the capture even without a drag, and releasing the left
    // button leaves a right drag on.
    const Case cases[] = {
        {"left click inside", kPlaneXY, false,
         [](CCurveWnd& w) { w.OnLButtonDown(kInside); w.OnLButtonUp(kInside); },
         Join({{"capture"}, kRepaint, kRepaint, {"release"}}), false, false, false},
        {"left button down inside", kPlaneXZ, false, [](CCurveWnd& w) { w.OnLButtonDown(kInside); },
         Join({{"capture"}, kRepaint}), true, false, false},
        {"left click outside, no start point", kPlaneXY, false, [](CCurveWnd& w) { w.OnLButtonDown(kOutside); },
         {}, false, false, false},
        {"left click outside clears the start point", kPlaneXY, true,
         [](CCurveWnd& w) { w.OnLButtonDown(kOutside); }, kRepaint, false, false, false},
        {"right click outside, none set", kPlaneXY, false, [](CCurveWnd& w) { w.OnRButtonDown(kOutside); },
         kRepaint, false, false, false},
        {"right click outside clears", kPlaneYZ, true, [](CCurveWnd& w) { w.OnRButtonDown(kOutside); },
         kRepaint, false, false, false},
        {"right click inside x-y chooses a start point", kPlaneXY, false,
         [](CCurveWnd& w) { w.OnRButtonDown(kInside); w.OnRButtonUp(kInside); },
         Join({kRepaint, kRepaint, {"release"}}), false, false, true},
        {"right button down inside a side map", kPlaneXZ, false, [](CCurveWnd& w) { w.OnRButtonDown(kInside); },
         Join({{"capture"}, kRepaint}), false, true, false},
        {"move without a button", kPlaneXY, false, [](CCurveWnd& w) { w.OnMouseMove(kInside); }, {}, false, false,
         false},
        {"left release without a drag", kPlaneXY, false, [](CCurveWnd& w) { w.OnLButtonUp(kOutside); },
         Join({kRepaint, {"release"}}), false, false, false},
        {"both buttons, left released", kPlaneYZ, false,
         [](CCurveWnd& w) { w.OnLButtonDown(kInside); w.OnRButtonDown(kInside); w.OnLButtonUp(kInside); },
         Join({{"capture"}, kRepaint, {"capture"}, kRepaint, kRepaint, {"release"}}), false, true, false},
    };
    for (const Case& c : cases) {
        MouseView v(c.plane);
        v.wnd.m_startSet = c.startSet;
        // Set in every row, also where startSet is false: the flag, not the point, says whether
        // there is a start.
        v.wnd.m_startPoint = {300, 300};
        // The path and the distance curve belong to a start point, so they are shown here to let
        // the check below see them vanish.
        if (c.startSet) {
            v.wnd.m_chosenPath.shown = true;
            v.wnd.m_distanceCurve.shown = true;
        }
        c.events(v.wnd);
        EXPECT_EQ(v.painter.calls, c.calls) << c.name;
        EXPECT_EQ(v.wnd.m_leftDrag, c.leftDrag) << c.name;
        EXPECT_EQ(v.wnd.m_rightDrag, c.rightDrag) << c.name;
        EXPECT_EQ(v.wnd.m_startSet, c.startAfter) << c.name;
        // Clearing the start point must hide both, or they would go on showing a point no longer
        // chosen.
        if (c.startSet && !c.startAfter) {
            EXPECT_FALSE(v.wnd.m_chosenPath.shown) << c.name;
            EXPECT_FALSE(v.wnd.m_distanceCurve.shown) << c.name;
        }
    }
}

TEST(CurveWndMouse, DraggingInvalidatesThePreviousAndTheNewReadout)
{
    MouseView v;
    // The press paints through the host, and that is what places the read-out compared below.
    v.wnd.OnLButtonDown(kInside);
    const Rect first = v.wnd.ReadoutBox(kInside);
    EXPECT_EQ(v.wnd.m_readoutRect, first);
    const Point next{kInside.x + 7, kInside.y - 3};
    // Only the calls are cleared. The count of two boxes below therefore also shows that the press
    // invalidated none, as it repaints the whole window.
    v.painter.calls.clear();
    v.wnd.OnMouseMove(next);
    EXPECT_EQ(v.painter.calls, (Calls{"invalidate box", "invalidate box", "update"}));
    ASSERT_EQ(v.painter.boxes.size(), 2u);
    // The old area comes first, so that the previous read-out is erased, then the area where the
    // new one will stand.
    EXPECT_EQ(v.painter.boxes[0], v.wnd.ReadoutArea(kInside));
    EXPECT_EQ(v.painter.boxes[1], v.wnd.ReadoutArea(next));
    EXPECT_EQ(v.wnd.m_mouse, next);
    EXPECT_EQ(v.wnd.m_readoutRect, v.wnd.ReadoutBox(next));

    // Outside the map the read-out stays where it was.
    v.painter.calls.clear();
    // The drag is still on, yet a point outside the map asks for no repaint and does not move the
    // stored mouse position.
    v.wnd.OnMouseMove(kOutside);
    EXPECT_TRUE(v.painter.calls.empty());
    EXPECT_EQ(v.wnd.m_mouse, next);
}

TEST(CurveWndMouse, InsideMeansLeftAndTopEdgesIn)
{
    MouseView v;
    const Rect r = v.Map().rect;
    // The map is half open: with edges at 100 and 300, x from 100 to 299 is inside and 300 is not.
    EXPECT_TRUE(v.wnd.InsideMap({r.left, r.top}));
    EXPECT_FALSE(v.wnd.InsideMap({r.right, r.top}));
    EXPECT_FALSE(v.wnd.InsideMap({r.left, r.bottom}));
    EXPECT_FALSE(v.wnd.InsideMap({r.left - 1, r.top}));
}

TEST(CurveWndMouse, DuringARunStartPointChangesWaitForItsEnd)
{
    {
        MouseView v;
        v.wnd.SetRunActive(true);
        // The press alone records the wish; no release is needed for the point to be taken over
        // when the run ends.
        v.wnd.OnRButtonDown(kInside);
        EXPECT_FALSE(v.wnd.m_startSet);
        v.wnd.SetRunActive(false);
        EXPECT_TRUE(v.wnd.m_startSet);
        EXPECT_EQ(v.wnd.m_startPoint, kInside);
    }
    {
        MouseView v;
        v.wnd.m_startSet = true;
        v.wnd.m_chosenPath.shown = true;
        v.wnd.SetRunActive(true);
        v.wnd.OnRButtonDown(kOutside);
        EXPECT_TRUE(v.wnd.m_startSet);
        EXPECT_TRUE(v.wnd.m_chosenPath.shown);
        // Drops whatever the press logged, so that the end of the run must account for exactly one
        // repaint.
        v.painter.calls.clear();
        v.wnd.SetRunActive(false);
        EXPECT_FALSE(v.wnd.m_startSet);
        EXPECT_FALSE(v.wnd.m_chosenPath.shown);
        EXPECT_EQ(v.painter.calls, kRepaint);
    }
    {
        // A clearing and then a new point: the new point stands at the end.
        MouseView v;
        v.wnd.m_startSet = true;
        v.wnd.SetRunActive(true);
        v.wnd.OnLButtonDown(kOutside);
        // Ten pixels off kInside, so that the point found at the end can be told from the usual
        // one. The later request replaces the clearing that was waiting.
        v.wnd.OnRButtonDown({kInside.x + 10, kInside.y});
        v.wnd.SetRunActive(false);
        EXPECT_TRUE(v.wnd.m_startSet);
        EXPECT_EQ(v.wnd.m_startPoint, (Point{kInside.x + 10, kInside.y}));
    }
    {
        // Nothing waiting: the end of a run repaints nothing by itself.
        MouseView v;
        // The log is not cleared between the two calls, so the start of a run must be silent too.
        v.wnd.SetRunActive(true);
        v.wnd.SetRunActive(false);
        EXPECT_TRUE(v.painter.calls.empty());
    }
}

// A read-out's area holds its box and the probe's circle (with its pen) on
// either side of the source, in both pen widths.
TEST(CurveWndMouse, ReadoutAreaHoldsTheBoxAndTheCircle)
{
    for (int presentation : {0, 1}) {
        SCOPED_TRACE(presentation);
        View v(view_test::SmallCase());
        ASSERT_TRUE(v.data.AllocateGrid(v.param.m_xCells, v.param.m_yCells, v.param.m_zCells));
        v.data.m_valid = true;  // a field of zeros: the probe reads it
        // Selects the pen width, so it has to come before the probe is drawn and before the width
        // is read below.
        v.res.SetPresentation(presentation);
        const Point s = v.Map().source;
        for (const Point at : {Point{s.x - 150, s.y + 40}, Point{s.x + 150, s.y - 40}}) {
            SCOPED_TRACE(at.x);
            RecordingDrawContext dc;
            // The position is set directly and the probe drawn without mouse events or a host; the
            // drawing itself stores the read-out box checked next.
            v.wnd.m_mouse = at;
            v.wnd.DrawProbe(dc);
            const Rect area = v.wnd.ReadoutArea(at);
            EXPECT_TRUE(Covers(area, v.wnd.m_readoutRect));
            const int w = v.res.redPen.width;
            // Without this the loop below would pass on a probe that drew no circle at all.
            ASSERT_EQ(dc.Of(DrawOp::kArc).size(), 1u);
            for (const DrawOp& arc : dc.Of(DrawOp::kArc)) {
                // Widens the circle's box by the full pen width, more than the half that a centred
                // pen adds, and by one more where the right and bottom edges are exclusive. A box
                // from 10 to 50 with a pen of 3 gives 7 to 54.
                const Rect stroke{arc.box.left - w, arc.box.top - w, arc.box.right + w + 1, arc.box.bottom + w + 1};
                EXPECT_TRUE(Covers(area, stroke));
            }
        }
    }
}
