#include "geometry/wnd_par.h"

#include <cmath>

int Nearest(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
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
    r.right = margin + mapWidth + 2 * leftMargin + 4;
    r.bottom = margin + mapWidth + 2 * leftMargin + 3 * labelStep + 4;
    return r;
}

void CWndPar::SetScale(double s)
{
    scale = s;
    const CWndPar base;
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
    sideHeight = Nearest(static_cast<double>(mapHeight) * zCells / xCells);
}

Rect ClientRectOf(const Rect& window)
{
    return Rect{0, 0, window.Width() - 2 * kClientEdge, window.Height() - 2 * kClientEdge};
}
