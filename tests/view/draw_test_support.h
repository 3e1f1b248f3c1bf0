#pragma once
// A field view on a validated case with the normal resources, no window and
// no grid, for the tests of its drawing routines and mouse handling.
#include <memory>
#include <string>
#include <vector>

#include "fdtd/store/adata.h"
#include "support/recording_draw_context.h"
#include "view/curve_wnd.h"
#include "view/surface_objects.h"
#include "view/resources.h"
#include "view_test_support.h"

namespace draw_test {

inline const Colour kRed{255, 0, 0};

// Records what the view asks of its window, invalidated boxes included.
class BoxRecordingHost : public IViewHost {
public:
    void Invalidate(bool erase) override { calls.push_back(erase ? "invalidate+erase" : "invalidate"); }
    void InvalidateRect(const Rect& box, bool) override
    {
        calls.push_back("invalidate box");
        boxes.push_back(box);
    }
    void UpdateNow() override { calls.push_back("update"); }
    void Capture() override { calls.push_back("capture"); }
    void Release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
    std::vector<Rect> boxes;
};

struct View {
    explicit View(CAParam p = view_test::DefaultCase(), int plane = kPlaneXY) : param(std::move(p))
    {
        param.m_viewPlane = plane;
        res.InitialiseForDialog();
        wnd.m_res = &res;
        wnd.m_param = &param;
        wnd.m_data = &data;
        wnd.m_host = &host;
        wnd.OnCreate(view_test::ClientRect96());
        wnd.OnCaseValidated();
        wnd.SelectPlane(wnd.DrawnPlane());
    }
    void Plane(int plane)
    {
        param.m_viewPlane = plane;
        wnd.SelectPlane(wnd.DrawnPlane());
    }
    const MapFrame& Map() const { return *wnd.m_curMap; }
    const ProfileFrame& Profile() const { return *wnd.m_curProfile; }

    CAParam param;
    CAData data;
    CResources res;
    BoxRecordingHost host;
    CCurveWnd wnd;
    RecordingDrawContext dc;
};

// Lines drawn with exactly this pen.
inline std::vector<DrawOp> LinesWithPen(const RecordingDrawContext& dc, const PenDesc& pen)
{
    std::vector<DrawOp> out;
    for (const DrawOp& op : dc.ops)
        if (op.kind == DrawOp::kLine && op.pen == ToPen(pen)) out.push_back(op);
    return out;
}

inline Point BoxCentre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace draw_test
