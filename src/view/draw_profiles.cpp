// The graph above a side map: the profiles of Hx, Hy, Hz and Htot along the
// profile line, or in the x-z plane the relative distance indication along
// the chosen path, with their legend.
#include <cstdlib>
#include <limits>

#include "case/aparam.h"
#include "view/draw_context.h"
#include "view/curve_wnd.h"
#include "view/surface_objects.h"
#include "view/resources.h"

namespace {

const PenDesc& CurvePen(const CResources& res, const CurveData& curve)
{
    return curve.pen ? *curve.pen : res.blackPen;
}

int ClampedCount(int count) { return count < 0 ? 0 : count > kMaxCurvePoints ? kMaxCurvePoints : count; }

// A polyline through at(0) .. at(n - 1), cut where it leaves `r` and
// resumed from where it comes back; the first point counts as inside.
template <class At>
void DrawClipped(DrawContext& dc, const Rect& r, int n, At at)
{
    Point prev = at(0);
    dc.MoveTo(prev);
    bool prevInside = true;
    for (int i = 1; i < n; ++i) {
        const Point q = at(i);
        const bool inside = r.Contains(q);
        if (inside && prevInside) {
            dc.LineTo(q);
        } else if (inside) {
            dc.MoveTo(CCurveWnd::ClipPoint(r, q, prev));
            dc.LineTo(q);
        } else if (prevInside) {
            dc.LineTo(CCurveWnd::ClipPoint(r, prev, q));
        }
        prevInside = inside;
        prev = q;
    }
}

// The components drawn: Hz is left out with two antennas.
bool ComponentDrawn(const CAParam& p, int component)
{
    return !(component == kCompHz && p.m_antennaChoice == 1);
}

}  // namespace

void CCurveWnd::DrawProfiles(DrawContext& dc)
{
    const int plane = DrawnPlane();
    SelectPlane(plane);
    if (plane == kPlaneXY) return;
    const ProfileFrame& f = *m_curProfile;
    // Without results the graph is drawn empty, as before any calculation.
    const bool results = ShowsResults();

    if (plane == kPlaneXZ && m_distanceCurve.shown && results) {
        DrawGrid(dc, f.rect, f.vAxis, f.hAxis, true);
        DrawVAxis(dc, f.rect, f.vAxis, true);
        DrawHAxis(dc, f.rect, f.hAxis, true);
        const int l = f.hAxis.length;
        const Point a = f.hAxis.anchor;
        const int x0 = a.x - l / 2;
        const int nx = m_param->m_xCells;
        const CurveData& c = m_distanceCurve;
        // Point i lies i cells of travel from the left end, so a path longer
        // than nx - 1 steps runs on past the graph: it ends at the graph's
        // right edge. The offsets are drawn as they are, with their sign.
        constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 2;
        const Rect r{f.rect.left, -kFar, f.rect.right, kFar};
        ScopedPen pen(dc, ToPen(CurvePen(*m_res, c)));
        DrawClipped(dc, r, nx > 1 ? ClampedCount(c.count) : 1,
                    [&](int i) {
                        const int x = i == 0 ? x0 : x0 + Nearest(double(i) * l / (nx - 1));
                        return Point{x, a.y - c.offset[i]};
                    });
        DrawLegend(dc);
        return;
    }

    DrawGrid(dc, f.rect, f.vAxis, f.hAxis, false);
    DrawVAxis(dc, f.rect, f.vAxis, false);
    DrawHAxis(dc, f.rect, f.hAxis, false);
    for (int component = 0; component < kProfileComponents && results; ++component)
        if (ComponentDrawn(*m_param, component)) DrawCurve(dc, plane, component);
    DrawLegend(dc);
}

void CCurveWnd::DrawCurve(DrawContext& dc, int plane, int component)
{
    if (plane != kPlaneXZ && plane != kPlaneYZ) return;
    const CurveData& c = m_profile[plane][component];
    const int n = ClampedCount(c.count);
    if (!c.shown || n <= 0) return;
    const ProfileFrame& f = *m_curProfile;
    const Rect r{f.rect.left - 1, f.rect.top - 1, f.rect.right + 1, f.rect.bottom + 1 + m_par.topMargin};
    const int l = f.hAxis.length;
    const Point a = f.hAxis.anchor;
    const bool absolute = m_param->m_profileMode == 0;
    auto at = [&](int i) {
        const int offset = absolute ? std::abs(c.offset[i]) : c.offset[i];
        return Point{a.x - l / 2 + l / (2 * n) + Nearest(double(i) * l / n), a.y - offset};
    };

    ScopedPen pen(dc, ToPen(CurvePen(*m_res, c)));
    DrawClipped(dc, r, n, at);
}

Point CCurveWnd::ClipPoint(const Rect& r, Point inside, Point outside)
{
    const double a = inside.x, b = inside.y;
    const double dx = double(outside.x) - a, dy = double(outside.y) - b;
    Point p = outside;
    // A segment parallel to the crossed edge keeps the outside coordinate
    // along that edge (only possible when the first point of a curve, which
    // counts as inside, lies outside).
    if (outside.y > r.bottom) {
        p.y = r.bottom;
        if (dy != 0) p.x = static_cast<int>(a) - Nearest((b - r.bottom) * dx / dy);
    }
    if (outside.y < r.top) {
        p.y = r.top;
        if (dy != 0) p.x = static_cast<int>(a) - Nearest((b - r.top) * dx / dy);
    }
    if (outside.x > r.right) {
        p.x = r.right;
        if (dx != 0) p.y = static_cast<int>(b) - Nearest((a - r.right) * dy / dx);
    }
    if (outside.x < r.left) {
        p.x = r.left;
        if (dx != 0) p.y = static_cast<int>(b) - Nearest((a - r.left) * dy / dx);
    }
    return p;
}

void CCurveWnd::DrawLegend(DrawContext& dc)
{
    const ProfileFrame& f = *m_curProfile;
    const int l = f.hAxis.length;
    const int left = f.rect.left;
    const int hw = m_par.labelHalfWidth + 8, hh = m_par.labelHalfHeight;
    ScopedFont font(dc, ToFont(m_res->labelFont));
    int y = f.rect.top + m_par.labelStep;
    auto entry = [&](const CurveData& c, int lineFrom, int lineTo, int labelCentre, uint32_t flags) {
        ScopedPen pen(dc, ToPen(CurvePen(*m_res, c)));
        dc.MoveTo({left + lineFrom * l / 40, y});
        dc.LineTo({left + lineTo * l / 40, y});
        const int cx = left + labelCentre * l / 40;
        dc.DrawText(c.label, {cx - hw, y - hh, cx + hw, y + hh}, flags);
    };
    if (DrawnPlane() == kPlaneXZ && m_distanceCurve.shown && ShowsResults()) {
        entry(m_distanceCurve, 27, 29, 31, kTextLeft | kTextNoClip);
        return;
    }
    for (int component = 0; component < kProfileComponents; ++component) {
        if (!ComponentDrawn(*m_param, component)) continue;
        entry(m_profile[kPlaneXZ][component], 33, 35, 37, kTextLeft);
        y += m_par.labelStep;
    }
}
