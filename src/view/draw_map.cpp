// The plane map: layer bands or the air colour, the field map when asked
// for, the dotted grid, the two axes through the source, the search plane
// line, the field map's colour bar, the search paths, the chosen path with
// its length, and the source. On the field map the chosen path comes last,
// above everything, and the paths have a white outline.
#include <cmath>
#include <cstdint>

#include "case/aparam.h"
#include "view/draw_context.h"
#include "view/curve_wnd.h"
#include "view/surface_objects.h"
#include "view/resources.h"
#include "view/view_text.h"

namespace {

// step(k) of an axis: nearest(length * k / ticks).
int Step(const AxisData& axis, int k) { return Nearest(double(axis.length) * k / axis.ticks); }

// An axis with no length or no ticks gets no grid lines nor ticks.
bool HasTicks(const AxisData& axis) { return axis.length > 0 && axis.ticks > 0; }

Rect BoxAround(int cx, int cy, int halfWidth, int halfHeight)
{
    return {cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight};
}

// Whatever is not Red is drawn blue. The result refers into res and lives no longer than it.
const PenDesc& PathPenOf(const CResources& res, PathPen pen)
{
    return pen == PathPen::Red ? res.redPen : res.bluePen;
}

// Draws with the pen the caller has selected. Each half starts with its own MoveTo, so no line
// joins the two; a half with a single point leaves no mark.
void DrawHalves(DrawContext& dc, const PathRecord& record)
{
    // The record's points are clamped to its buffers.
    for (const HalfPath& half : record.half) {
        const int count = half.count < kMaxPathPoints ? half.count : kMaxPathPoints;
        if (count <= 0) continue;
        dc.MoveTo(half.points[0]);
        for (int i = 1; i < count; ++i) dc.LineTo(half.points[i]);
    }
}

}  // namespace

// The order of the calls is the stacking order: what is drawn later covers what came before.
// Several steps also depend on state set by an earlier one, namely m_curMap and m_fieldMapDrawn.
void CCurveWnd::DrawMap(DrawContext& dc)
{
    const int plane = DrawnPlane();
    // A family left out when the frames last changed is traced when its
    // plane is first shown in them.
    if (!m_runActive && ShowsResults()) m_search.TraceWhenStale(plane, Inputs());
    // m_curMap is read straight after this and by the helpers below, so the plane must be selected
    // before anything is drawn.
    SelectPlane(plane);
    const MapFrame& map = *m_curMap;
    const Point o = map.origin;
    const int w = m_par.mapWidth;
    const int hs = m_par.sideHeight;
    const CAParam& p = *m_param;

    if (plane == kPlaneXY) {
        dc.FillRect({o.x, o.y - m_par.mapHeight, o.x + w, o.y}, ToBrush(p.m_layers[kAir].m_colour));
    } else if (p.m_modelHeight > 0) {
        // Bands are stacked from the bottom up, each starting where the last one ended, so
        // rounding leaves no gap. With a model height of 200 and hs = 100, tops at 50 and 200 give
        // bands from 0 to 25 and from 25 to 100 above the origin. This relies on the layers being
        // stored lowest first.
        int ybot = o.y;
        for (const CLayer& layer : p.m_layers) {
            // A layer without depth is skipped and leaves ybot alone, so the next band joins the
            // one below.
            if (layer.m_depth == 0) continue;
            // The product is formed in 64 bits, as height times pixels could overflow an int
            // before the division.
            const int ytop =
                o.y - static_cast<int>(int64_t(layer.m_topHeight) * hs / p.m_modelHeight);
            dc.FillRect({o.x, ytop, o.x + w, ybot}, ToBrush(layer.m_colour));
            ybot = ytop;
        }
    }

    // Sets m_fieldMapDrawn anew for this paint. The colour bar and the path drawing below test it,
    // so this call must precede them, and it must precede the grid and axes or the image would
    // cover them.
    DrawFieldMap(dc, plane);

    DrawGrid(dc, map.rect, map.vAxis, map.hAxis, false);
    DrawVAxis(dc, map.rect, map.vAxis, false);
    DrawHAxis(dc, map.rect, map.hAxis, false);

    if (plane != kPlaneXY && p.m_modelHeight > 0) {
        ScopedPen pen(dc, ToPen(m_res->magentaPen));
        // Same scale as the bands: a search plane at 50 of 200 with hs = 100 lies 25 above the
        // origin.
        const int y = o.y - Nearest(double(int64_t(p.m_searchPlaneHeight) * hs) / p.m_modelHeight);
        dc.MoveTo({o.x, y});
        dc.LineTo({o.x + w, y});
    }
    DrawColourBar(dc);

    // Three cases: without results neither paths nor ring; with the plane's search switched off
    // the ring; otherwise the paths. The x-z plane has no such switch and so never shows the ring.
    if (!ShowsResults()) {
        // The paths and the ring came from a field that is gone.
    } else if ((plane == kPlaneXY && p.m_noSearchXY) || (plane == kPlaneYZ && p.m_noSearchYZ)) {
        DrawRing(dc);
    } else {
        for (int s = 0; s < kPathSlots; ++s) DrawPathRecord(dc, plane, s);
        if (plane == kPlaneXY && !m_fieldMapDrawn) DrawChosenPath(dc);
    }

    DrawSource(dc);
    const bool paths = ShowsResults() && !(plane == kPlaneXY && p.m_noSearchXY);
    // Held back until after the source, so that the chosen path lies on top of the coloured map.
    // The branch above has drawn it already when there is no field map.
    if (m_fieldMapDrawn && paths && plane == kPlaneXY) DrawChosenPath(dc);
}

// Works with the caller's pen. On the field map the same lines are first drawn white and two units
// wider, so a pen of width 1 gets a white line of 3 beneath it and one unit shows on either side.
void CCurveWnd::DrawPathHalves(DrawContext& dc, const PathRecord& record)
{
    if (m_fieldMapDrawn) {
        DrawPen outline = dc.Pen();
        outline.style = LineStyle::kSolid;
        outline.width += 2;
        outline.colour = {255, 255, 255};
        // The guard ends with this block, which brings the caller's pen back for the second pass.
        ScopedPen white(dc, outline);
        DrawHalves(dc, record);
    }
    DrawHalves(dc, record);
}

// Lines run outwards from the anchor in both directions, so the grid is aligned to the axes and
// not to the frame.
void CCurveWnd::DrawGrid(DrawContext& dc, const Rect& frame, const AxisData& vAxis,
                         const AxisData& hAxis, bool distanceMode)
{
    ScopedPen pen(dc, ToPen(m_res->gridPen));
    dc.MoveTo({frame.left, frame.bottom});
    dc.LineTo({frame.left, frame.top});
    dc.LineTo({frame.right, frame.top});
    dc.LineTo({frame.right, frame.bottom});
    dc.LineTo({frame.left, frame.bottom});

    // HasTicks also makes the open loops end: with a positive length and tick count Step grows
    // with k until the frame is passed.
    if (HasTicks(vAxis)) {
        // Half a tick spacing. A line nearer than this to the border is left out: with length 200
        // and 4 ticks, lines are 50 apart and must stay more than 25 inside the frame.
        const int half = vAxis.length / (2 * vAxis.ticks);
        for (int k = 1;; ++k) {
            const int y = vAxis.anchor.y - Step(vAxis, k);
            if (!(y > frame.top + half)) break;
            dc.MoveTo({frame.left, y});
            dc.LineTo({frame.right, y});
        }
        for (int k = 1;; ++k) {
            const int y = vAxis.anchor.y + Step(vAxis, k);
            if (!(y < frame.bottom - half)) break;
            dc.MoveTo({frame.left, y});
            dc.LineTo({frame.right, y});
        }
    }
    if (HasTicks(hAxis)) {
        const int half = hAxis.length / (2 * hAxis.ticks);
        // Normally the vertical axis covers the line at the anchor, so k starts at 1. In distance
        // mode DrawVAxis moves the axis to the left, and the anchor needs a grid line of its own.
        for (int k = distanceMode ? 0 : 1;; ++k) {
            const int x = hAxis.anchor.x - Step(hAxis, k);
            if (!(x > frame.left + half)) break;
            dc.MoveTo({x, frame.bottom});
            dc.LineTo({x, frame.top});
        }
        for (int k = 1;; ++k) {
            const int x = hAxis.anchor.x + Step(hAxis, k);
            if (!(x < frame.right - half)) break;
            dc.MoveTo({x, frame.bottom});
            dc.LineTo({x, frame.top});
        }
    }
}

void CCurveWnd::DrawVAxis(DrawContext& dc, const Rect& frame, const AxisData& vAxis, bool distanceMode)
{
    const CWndPar& q = m_par;
    ScopedPen pen(dc, ToPen(m_res->blackPen));
    ScopedBrush brush(dc, ToBrush(m_res->blackBrush));
    ScopedFont font(dc, ToFont(m_res->axisFont));

    int x = vAxis.anchor.x;
    // The distance axis stands half the profile's length left of the anchor, where DrawHAxis puts
    // distance zero for the same axis.
    if (distanceMode && m_curProfile) x -= m_curProfile->hAxis.length / 2;
    const int yA = frame.top - q.labelStep;
    dc.MoveTo({x, frame.bottom + q.axisOverhang});
    dc.LineTo({x, yA});
    const Point arrow[3] = {{x - q.arrowHalf, yA}, {x, yA - q.arrowLength}, {x + q.arrowHalf, yA}};
    dc.Polygon(arrow, 3);
    if (!distanceMode)
        dc.DrawText(vAxis.label, BoxAround(x + q.axisOverhang, yA - q.arrowLength / 2, q.labelHalfWidth + 8, q.labelHalfHeight),
                    kTextCenter);

    if (!HasTicks(vAxis)) return;
    // Nested inside the axis font's guard; the guards unwind in reverse order, so the caller's
    // font is back at the end.
    ScopedFont labels(dc, ToFont(m_res->labelFont));
    const int labelX = x - Nearest(30 * q.scale);
    auto tick = [&](int y, double value) {
        dc.MoveTo({x - q.arrowHalf, y});
        dc.LineTo({x + q.arrowHalf, y});
        dc.DrawText(FormatSigned(value, 2), BoxAround(labelX, y, q.labelHalfWidth, q.labelHalfHeight), kTextRight);
    };
    // Distance mode counts from zero at the anchor upwards, both ends included: an extent of 10
    // with 5 ticks is labelled 0, 2, 4, 6, 8 and 10.
    if (distanceMode) {
        for (int k = 0; k <= vAxis.ticks; ++k)
            tick(vAxis.anchor.y - Step(vAxis, k), k * vAxis.extent / vAxis.ticks);
        return;
    }
    for (int k = 1;; ++k) {
        const int y = vAxis.anchor.y - Step(vAxis, k);
        // One unit of slack keeps a top tick that rounding has put just outside the frame.
        if (!(y >= frame.top - 1)) break;
        tick(y, k * vAxis.extent / vAxis.ticks);
    }
    // Screen y grows downwards, so marks below the anchor carry negative values.
    for (int k = 1;; ++k) {
        const int y = vAxis.anchor.y + Step(vAxis, k);
        if (!(y <= frame.bottom)) break;
        tick(y, -k * vAxis.extent / vAxis.ticks);
    }
}

void CCurveWnd::DrawHAxis(DrawContext& dc, const Rect& frame, const AxisData& hAxis, bool distanceMode)
{
    const CWndPar& q = m_par;
    ScopedPen pen(dc, ToPen(m_res->blackPen));
    ScopedBrush brush(dc, ToBrush(m_res->blackBrush));
    ScopedFont font(dc, ToFont(m_res->axisFont));

    const int y = hAxis.anchor.y;
    const int xE = frame.right + q.axisOverhang;
    dc.MoveTo({frame.left - q.axisOverhang, y});
    dc.LineTo({xE, y});
    const Point arrow[3] = {{xE + q.arrowLength, y}, {xE, y - q.arrowHalf}, {xE, y + q.arrowHalf}};
    dc.Polygon(arrow, 3);
    dc.DrawText(distanceMode ? std::string("d") : hAxis.label,
                BoxAround(xE + q.arrowHalf, y - q.axisOverhang, q.labelHalfWidth + 8, q.labelHalfHeight), kTextCenter);

    if (!HasTicks(hAxis)) return;
    ScopedFont labels(dc, ToFont(m_res->labelFont));
    // HorizontalAxisBand() repeats this offset, and that of the axis name above the line, to keep
    // the colour bar's labels clear. Change them together.
    const int labelY = y + q.labelStep - q.arrowHalf;
    auto tick = [&](int x, double value) {
        dc.MoveTo({x, y - q.arrowHalf});
        dc.LineTo({x, y + q.arrowHalf});
        dc.DrawText(FormatSigned(value, 1), BoxAround(x, labelY, q.labelHalfWidth, q.labelHalfHeight), kTextCenter);
    };
    if (distanceMode) {
        // The anchor is the middle of the distance axis. With the anchor at 300, a length of 200
        // and 4 ticks, marks stand at 200, 250, 300, 350 and 400, the first being zero.
        const int x0 = hAxis.anchor.x - hAxis.length / 2;
        for (int k = 0; k <= hAxis.ticks; ++k) tick(x0 + Step(hAxis, k), k * hAxis.extent / hAxis.ticks);
        return;
    }
    for (int k = 1;; ++k) {
        const int x = hAxis.anchor.x - Step(hAxis, k);
        if (!(x >= frame.left)) break;
        tick(x, -k * hAxis.extent / hAxis.ticks);
    }
    for (int k = 1;; ++k) {
        const int x = hAxis.anchor.x + Step(hAxis, k);
        if (!(x <= frame.right)) break;
        tick(x, k * hAxis.extent / hAxis.ticks);
    }
}

void CCurveWnd::DrawPathRecord(DrawContext& dc, int plane, int slot)
{
    const PathRecord& record = Path(plane, slot);
    if (!record.shown) return;
    ScopedPen pen(dc, ToPen(PathPenOf(*m_res, record.pen)));
    DrawPathHalves(dc, record);
}

// Leaves m_fieldMapDrawn to decide between the plain line and the outlined one, so it must run
// after DrawFieldMap.
void CCurveWnd::DrawChosenPath(DrawContext& dc)
{
    if (!m_chosenPath.shown) return;
    ScopedPen pen(dc, ToPen(PathPenOf(*m_res, m_chosenPath.pen)));
    ScopedFont font(dc, ToFont(m_res->labelFont));
    if (m_fieldMapDrawn) {
        // Over the colours and the outlined families the chosen path is
        // wider, in a dark outline inside a white one, so that it stands out
        // on every part of the scale and above every family line.
        DrawPen line = dc.Pen();
        line.style = LineStyle::kSolid;
        line.width += kChosenPathExtraWidth;
        DrawPen dark = line;
        dark.width += 2;
        dark.colour = {0, 0, 0};
        DrawPen white = line;
        white.width += 4;
        white.colour = {255, 255, 255};
        // Widest first, so that each pass leaves one unit of the previous one visible on either
        // side: a line of width 3 is drawn as white 7, dark 5 and then 3 in its own colour.
        for (const DrawPen& p : {white, dark, line}) {
            ScopedPen layer(dc, p);
            DrawHalves(dc, m_chosenPath);
        }
    } else {
        DrawPathHalves(dc, m_chosenPath);
    }
    // Drawn after the line, because the text has an opaque background and must stay readable where
    // the path runs through its box.
    dc.DrawText(FormatFixed(m_pathLength, 1) + " meters", ReadoutBox(m_startPoint), kTextLeft | kTextTop);
}

// Stands in for the paths where the search is switched off: 32 small circles with a dash in the
// middle, evenly spaced around the source.
void CCurveWnd::DrawRing(DrawContext& dc)
{
    ScopedPen pen(dc, ToPen(m_res->bluePen));
    const MapFrame& map = *m_curMap;
    const double twoPi = 6.2831854820251465;  // 2 pi as a single-precision value
    for (int b = 0; b < 32; ++b) {
        const double a = b * twoPi / 32;
        const int dx = Nearest(std::cos(a) * map.ringRadius);
        const int dy = Nearest(std::sin(a) * map.ringRadius);
        // dy is subtracted because screen y grows downwards: b = 8 is a quarter turn and lies
        // straight above the source.
        const Point c{map.source.x + dx, map.source.y - dy};
        const Point corner{c.x - 4, c.y - 4};
        dc.Arc({c.x - 4, c.y - 4, c.x + 4, c.y + 4}, corner, corner);
        dc.MoveTo({c.x - 1, c.y});
        dc.LineTo({c.x + 1, c.y});
    }
}

// The source is a short stroke, its inclined length projected onto the plane shown. With mapWidth
// 400 l is 4, and at 60 degrees the x-y map shows 2 units to either side.
void CCurveWnd::DrawSource(DrawContext& dc)
{
    ScopedPen pen(dc, ToPen(m_res->sourcePen));
    const int l = m_par.mapWidth / 100;
    const double theta = m_param->m_inclinationRad;
    const Point s = m_curMap->source;
    const int plane = DrawnPlane();
    Point from, to;
    if (plane == kPlaneXY) {
        const int m = Nearest(std::cos(theta) * l);
        from = {s.x - m, s.y};
        to = {s.x + m, s.y};
        // An upright dipole projects to nothing in x-y, so a stroke of one unit keeps it visible.
        if (m <= 0) {
            from = {s.x - 1, s.y};
            to = s;
        }
    } else if (l <= 0) {
        from = {s.x, s.y - 1};
        to = s;
    } else if (plane == kPlaneXZ) {
        const int m = Nearest(std::cos(theta) * l);
        const int t = Nearest(std::sin(theta) * l);
        // The x-z view shows both parts of the inclination; for a positive angle the right end is
        // the higher one.
        from = {s.x - m, s.y + t};
        to = {s.x + m, s.y - t};
    } else {
        const int t = Nearest(std::sin(theta) * l);
        from = {s.x, s.y - t};
        to = {s.x, s.y + t};
    }
    dc.MoveTo(from);
    dc.LineTo(to);
}
