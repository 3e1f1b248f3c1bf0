// The view's paint sequence, shared by the window and the printed page.
// Without results the frames are drawn as before and the map says why.
#include "case/aparam.h"
#include "view/draw_context.h"
#include "view/curve_wnd.h"
#include "view/surface_objects.h"
#include "view/resources.h"

int CCurveWnd::DrawnPlane() const
{
    const int plane = m_param ? m_param->m_viewPlane : kPlaneXY;
    return plane == kPlaneXZ || plane == kPlaneYZ ? plane : kPlaneXY;
}

void CCurveWnd::PaintAll(DrawContext& dc)
{
    if (!m_param || !m_res) return;
    ComputeLayout();
    DrawTitle(dc);
    // Without a usable layout (no validated case yet) there are no frames.
    if (m_layout[kPlaneXY].map.rect.Width() <= 0) return;
    DrawProfiles(dc);
    DrawMap(dc);
    if (!ShowsResults()) DrawNoDataNotice(dc);
    if (m_leftDrag) DrawProbe(dc);
    if (m_rightDrag) DrawCellReadout(dc);
    if (!m_onScreen) DrawParameterBlock(dc);
}

void CCurveWnd::OnPaint(DrawContext& dc)
{
    if (m_res) dc.FillRect(m_clientRect, ToBrush(m_res->whiteBrush));
    m_onScreen = true;
    PaintAll(dc);
    m_onScreen = false;
}
