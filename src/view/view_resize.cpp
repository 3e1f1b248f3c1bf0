#include "view/view_resize.h"

#include "view/curve_wnd.h"

namespace {
// `p` on `after` where it was on `before`: the same offset from the source,
// in the new map's pixels.
Point MovedWithMap(Point p, const MapFrame& before, const MapFrame& after)
{
    const double ratio = after.width / before.width;
    return {after.source.x + Nearest((p.x - before.source.x) * ratio),
            after.source.y + Nearest((p.y - before.source.y) * ratio)};
}

void HideDrawnInOldFrames(CCurveWnd& view)
{
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (CurveData& c : view.m_profile[plane])
            c.shown = false;
    for (int plane = 0; plane < kPlaneCount; ++plane)
        for (int slot = 0; slot < kPathSlots; ++slot)
            view.Path(plane, slot).shown = false;
    view.m_chosenPath.shown = false;
    view.m_distanceCurve.shown = false;
}
} // namespace

ViewSize FitViewTo(CCurveWnd& view, int width, int height)
{
    ScaleView(view, FitScale(width, height));
    return {view.m_clientRect.Width(), view.m_clientRect.Height()};
}

bool ScaleView(CCurveWnd& view, double scale)
{
    CWndPar par = view.m_par;
    par.SetScale(scale);
    par.SetSideHeight(view.m_layoutCase.nx, view.m_layoutCase.nz);
    const ViewSize size = ContentSizeOf(par);
    const Rect client{0, 0, size.width, size.height};
    if (scale == view.m_par.scale && client == view.m_clientRect)
        return false;

    const MapFrame before = view.m_layout[kPlaneXY].map;
    view.m_par = par;
    view.m_clientRect = client;
    view.ComputeLayout();
    const MapFrame& after = view.m_layout[kPlaneXY].map;
    if (view.m_startSet && before.width > 0 && after.width > 0)
        view.m_startPoint = MovedWithMap(view.m_startPoint, before, after);

    // The frames the mouse was last handled in stay current.
    ProfileFrame* const profile = view.m_curProfile;
    MapFrame* const map = view.m_curMap;
    if (!view.RunActive() && view.HasData()) {
        view.ResetProfiles();
        view.ComputeProfile(kPlaneXZ);
        view.ComputeProfile(kPlaneYZ);
        // The plane drawn is traced now, the others when they are shown.
        view.m_search.RecomputeFor(view.DrawnPlane(), view.Inputs());
    } else {
        HideDrawnInOldFrames(view);
    }
    view.m_curProfile = profile;
    view.m_curMap = map;
    return true;
}
