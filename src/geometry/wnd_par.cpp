/*
 * Turns a screen resolution into the view's pixel sizes and the rectangles built from them.
 * WindowRect picks a scale, has SetScale recompute the sizes and adds them up; ClientRectOf takes
 * the window's frame off again. SetSideHeight works from the current mapHeight, so it has to be
 * called again after a change of scale.
 */
#include "geometry/wnd_par.h"

#include <cmath>
#include <limits>

// A position that no int holds (NaN, infinity, or beyond the range) must not
// reach the conversion: NaN gives 0, the rest the nearest end of the range.
int Nearest(double v)
{
    // Halves go up on both sides of zero: 2.5 gives 3, -2.5 gives -2.
    const double rounded = std::floor(v + 0.5);
    if (std::isnan(rounded))
        return 0;
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(kLowest))
        return kLowest;
    if (rounded >= static_cast<double>(kHighest))
        return kHighest;
    return static_cast<int>(rounded);
}

double CWndPar::ScaleForDpi(int dpiX)
{
    double s = 1.0;
    switch (dpiX) {
    case 120: s = 1.2; break;
    case 144: s = 1.4; break;
    case 168: s = 1.6; break;
    case 192: s = 1.8; break;
    default: break;
    }
    return s > 1.0 ? s : 1.0;
}

Rect CWndPar::WindowRect(int dpiX)
{
    SetScale(ScaleForDpi(dpiX));
    Rect r;
    r.left = margin;
    r.top = margin;
    // The 4 is the frame on both sides, which ClientRectOf removes: 620 + 80 + 4 is 704 wide, 700
    // inside.
    r.right = margin + mapWidth + 2 * leftMargin + 4;
    r.bottom = margin + mapWidth + 2 * leftMargin + 3 * labelStep + 4;
    return r;
}

void CWndPar::SetScale(double s)
{
    scale = s;
    const CWndPar base;
    // Scaling from the base values keeps repeated calls from piling up rounding: 16 at 1.2 is
    // 19.2, stored as 19.
    auto scaled = [this](int b) { return Nearest(b * scale); };
    margin = scaled(base.margin);
    mapWidth = scaled(base.mapWidth);
    mapHeight = scaled(base.mapHeight);
    leftMargin = scaled(base.leftMargin);
    topMargin = scaled(base.topMargin);
    arrowHalf = scaled(base.arrowHalf);
    axisOverhang = scaled(base.axisOverhang);
    arrowLength = scaled(base.arrowLength);
    labelStep = scaled(base.labelStep);
    labelHalfWidth = scaled(base.labelHalfWidth);
    labelHalfHeight = scaled(base.labelHalfHeight);
    rowHeight = scaled(base.rowHeight);
    boxHalfWidth = scaled(base.boxHalfWidth);
    boxHalfHeight = scaled(base.boxHalfHeight);
}

void CWndPar::SetSideHeight(int xCells, int zCells)
{
    if (xCells <= 0)
        return; // only a validated case reaches here; keep the last height otherwise
    // Multiplying in double avoids int overflow and keeps the quotient's fraction for the
    // rounding.
    sideHeight = Nearest(static_cast<double>(mapHeight) * zCells / xCells);
}

Rect ClientRectOf(const Rect& window)
{
    return Rect{0, 0, window.Width() - 2 * kClientEdge, window.Height() - 2 * kClientEdge};
}
