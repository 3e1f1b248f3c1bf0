// The mouse: probing under the left button, cell indices under the right
// button in the side planes, a chosen start point by a right click in the
// x-y plane, and clearing it by a click outside the map.
#include "case/aparam.h"
#include "view/curve_wnd.h"
#include "view/view_host.h"

bool CCurveWnd::InsideMap(Point point) const
{
    return m_curMap && m_curMap->rect.Contains(point);
}

void CCurveWnd::Repaint()
{
    if (!m_host) return;
    m_host->Invalidate(false);
    m_host->UpdateNow();
}

void CCurveWnd::ClearStartPoint()
{
    m_search.ClearStartPoint();
    // Sampling makes the x-z frames current; the next click must still find
    // the map painted last, even before the repaint has run.
    ProfileFrame* const profile = m_curProfile;
    MapFrame* const map = m_curMap;
    ComputeProfile(kPlaneXZ);
    m_curProfile = profile;
    m_curMap = map;
}

void CCurveWnd::ChooseStartPoint(Point point)
{
    m_search.SearchFrom(point, Inputs());
}

void CCurveWnd::ClearStartPointWhenIdle()
{
    if (m_runActive) {
        m_pendingClear = true;
        m_pendingStart = false;
    } else {
        ClearStartPoint();
    }
}

void CCurveWnd::OnLButtonDown(Point point)
{
    if (InsideMap(point)) {
        m_mouse = point;
        m_leftDrag = true;
        if (m_host) m_host->Capture();
        Repaint();
    } else if (m_startSet || m_pendingStart) {
        ClearStartPointWhenIdle();
        Repaint();
    }
}

void CCurveWnd::OnRButtonDown(Point point)
{
    if (!InsideMap(point)) {
        ClearStartPointWhenIdle();
        Repaint();
        return;
    }
    m_mouse = point;
    if (DrawnPlane() == kPlaneXY) {
        if (m_runActive) {
            m_pendingStart = true;
            m_pendingStartPoint = point;
        } else {
            ChooseStartPoint(point);
        }
    } else {
        m_rightDrag = true;
        if (m_host) m_host->Capture();
    }
    Repaint();
}

void CCurveWnd::OnMouseMove(Point point)
{
    if (!InsideMap(point) || !(m_leftDrag || m_rightDrag)) return;
    const Point before = m_mouse;
    m_mouse = point;
    if (!m_host) return;
    // The read-out painted last goes and the new one comes, wherever the
    // mouse jumped to; each with its circle, which stands outside the box
    // left of the source.
    m_host->InvalidateRect(ReadoutArea(before), false);
    m_host->InvalidateRect(ReadoutArea(point), false);
    m_host->UpdateNow();
}

void CCurveWnd::OnLButtonUp(Point)
{
    m_leftDrag = false;
    Repaint();
    if (m_host) m_host->Release();
}

void CCurveWnd::OnRButtonUp(Point)
{
    m_rightDrag = false;
    Repaint();
    if (m_host) m_host->Release();
}

void CCurveWnd::SetRunActive(bool active)
{
    m_runActive = active;
    // A run starts by replacing the grid; one that ends without a field
    // leaves none.
    if (active || !HasData()) DiscardResults();
    if (active || !(m_pendingClear || m_pendingStart)) return;
    if (m_pendingClear) ClearStartPoint();
    if (m_pendingStart) ChooseStartPoint(m_pendingStartPoint);
    m_pendingClear = m_pendingStart = false;
    Repaint();
}
