#include "geometry/layout.h"

#include "case/aparam.h"
#include "geometry/wnd_par.h"

namespace {
// An axis over n cells for a frame of P pixels along it: the line spans the
// n - 1 cell edges between the first and the last cell centre.
void PositionAxis(AxisData& axis, const char* label, Point anchor, int pixels, int n,
                  int cellSizeCm)
{
    axis.label = label;
    axis.anchor = anchor;
    axis.length = Nearest(static_cast<double>(pixels) * (n - 1) / n);
    axis.ticks = 10;
    axis.extent = static_cast<double>(cellSizeCm) * (n - 1) / 100.0;
}

void ProfileFrameOf(ProfileFrame& f, const char* label, int L, int Bp, int W, int Hm, int n,
                    int cellSizeCm)
{
    f.rect = Rect{L, Bp - (3 * Hm) / 8, L + W, Bp};
    f.origin = Point{L, Bp};
    const Point anchor{L + W / 2, Bp};
    PositionAxis(f.hAxis, label, anchor, W, n, cellSizeCm);
    f.vAxis.label = "H";
    f.vAxis.anchor = anchor;
    f.vAxis.length = (3 * Hm) / 8;
    f.vAxis.ticks = 4;
    f.vAxis.extent = 1.0;
}

// A side map (x-z or y-z) standing at the bottom of the client area.
void SideMapOf(MapFrame& m, const char* hLabel, int hCells, int L, int B, int W, int Hs,
               const LayoutCase& c)
{
    m.rect = Rect{L, B - Hs, L + W, B};
    m.origin = Point{L, B};
    const double sourceDrop = Hs * (c.dipoleZ + 0.5) / c.nz;
    m.source = Point{L + W / 2, B - Nearest(sourceDrop)};
    m.sourceF = PointF{L + W / 2.0, B - sourceDrop};
    const int yG = B - Nearest(static_cast<double>(c.surfaceHeight) * Hs / c.modelHeight);
    const Point anchor{L + W / 2, yG};
    PositionAxis(m.hAxis, hLabel, anchor, W, hCells, c.cellSizeCm);
    PositionAxis(m.vAxis, "z", anchor, Hs, c.nz, c.cellSizeCm);
    m.width = W;
    m.height = Hs;
    m.pixelsPerCell = static_cast<double>(W) / hCells;
    m.hCells = hCells;
    m.vCells = c.nz;
}
} // namespace

LayoutCase LayoutCaseOf(const CAParam& param)
{
    LayoutCase c;
    c.nx = param.m_xCells;
    c.ny = param.m_yCells;
    c.nz = param.m_zCells;
    c.cellSizeCm = param.m_cellSizeCm;
    c.dipoleZ = param.m_dipoleZ;
    c.surfaceHeight = param.m_surfaceHeight;
    c.modelHeight = param.m_modelHeight;
    return c;
}

void ComputeLayout(const Rect& clientRect, const CWndPar& par, const LayoutCase& c,
                   PlaneLayouts& layout)
{
    layout = PlaneLayouts{};
    if (!c.Usable())
        return;
    const int L = clientRect.left + par.leftMargin;
    const int B = clientRect.bottom - par.topMargin;
    const int W = par.mapWidth;
    const int Hm = par.mapHeight;
    const int Hs = par.sideHeight;

    MapFrame& xy = layout[kPlaneXY].map;
    xy.rect = Rect{L, B - Hm, L + W, B};
    xy.origin = Point{L, B};
    xy.source = Point{L + W / 2, B - Nearest(W / 2)};
    xy.sourceF = PointF{L + W / 2.0, B - Hm / 2.0};
    PositionAxis(xy.hAxis, "x", xy.source, W, c.nx, c.cellSizeCm);
    PositionAxis(xy.vAxis, "y", xy.source, Hm, c.ny, c.cellSizeCm);
    xy.width = W;
    xy.height = Hm;
    xy.pixelsPerCell = static_cast<double>(W) / c.nx;
    xy.hCells = c.nx;
    xy.vCells = c.ny;

    // The profile graph stands above its side map, 3/8 of Hm high, with
    // its base line 5/8 of Hm above the frames' bottom line.
    const int Bp = clientRect.bottom - (5 * Hm) / 8 - par.topMargin;
    ProfileFrameOf(layout[kPlaneXZ].profile, "x", L, Bp, W, Hm, c.nx, c.cellSizeCm);
    SideMapOf(layout[kPlaneXZ].map, "x", c.nx, L, B, W, Hs, c);
    ProfileFrameOf(layout[kPlaneYZ].profile, "y", L, Bp, W, Hm, c.ny, c.cellSizeCm);
    SideMapOf(layout[kPlaneYZ].map, "y", c.ny, L, B, W, Hs, c);

    for (PlaneLayout& p : layout)
        p.map.ringRadius = p.map.vAxis.length / 4;
}
