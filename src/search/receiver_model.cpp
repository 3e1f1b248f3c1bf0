// What the receiver indicates at a map point: its cell, the field direction
// in the plane, the field strength for two or three antennas and the
// relative distance reading.
#include <cmath>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "geometry/wnd_par.h"
#include "search/search.h"

namespace {

// floor(v + 0.5) compared against a pixel range without converting out of
// range values to int.
bool RoundedInside(const Rect& r, double x, double y)
{
    const double rx = std::floor(x + 0.5);
    const double ry = std::floor(y + 0.5);
    return rx >= r.left && rx < r.right && ry >= r.top && ry < r.bottom;
}

int ClampIndex(double v, int cells)
{
    if (!(v >= 0))  // also NaN
        return 0;
    if (v >= cells - 1)
        return cells - 1 < 0 ? 0 : cells - 1;
    return static_cast<int>(v);
}

} // namespace

bool CSearch::HasData() const
{
    return CellsMatch(m_ctx.param, m_ctx.data);
}

bool CSearch::CellReadable(int i, int j, int k) const
{
    const CAParam& p = m_ctx.param;
    return HasData() && i >= 0 && i < p.m_xCells && j >= 0 && j < p.m_yCells && k >= 0 &&
           k < p.m_zCells;
}

TraceStatus CSearch::MapToCell(int plane, CellTriple& cell, double x, double y) const
{
    const MapFrame* map = m_ctx.curMap;
    if (!map || !RoundedInside(map->rect, x, y))
        return TraceStatus::kOutside;

    const int a = ClampIndex(std::floor((x - map->rect.left) * map->hCells / map->width), map->hCells);
    const int b = ClampIndex(std::floor((map->rect.bottom - y) * map->vCells / map->height), map->vCells);

    const CAParam& p = m_ctx.param;
    bool atDipole = false;
    switch (plane) {
    case 0:
        cell.i = a;
        cell.j = b;
        atDipole = std::abs(cell.i - p.m_dipoleX) < 2 && std::abs(cell.j - p.m_dipoleY) < 2;
        break;
    case 1:
        cell.i = a;
        cell.k = b;
        atDipole = std::abs(cell.i - p.m_dipoleX) < 3 && std::abs(cell.k - p.m_dipoleZ) < 3;
        break;
    default:
        cell.j = a;
        cell.k = b;
        atDipole = std::abs(cell.j - p.m_dipoleY) < 3 && std::abs(cell.k - p.m_dipoleZ) < 3;
        break;
    }
    return atDipole ? TraceStatus::kAtDipole : TraceStatus::kInside;
}

PointF CSearch::CellToMap(int plane, int i, int j, int k) const
{
    const MapFrame* map = m_ctx.curMap;
    const CAParam& p = m_ctx.param;
    const CWndPar& par = m_ctx.par;
    if (!map)
        return {};
    const double left = map->rect.left;
    const double bottom = map->rect.bottom;
    // Each product in integers, the quotient in doubles.
    switch (plane) {
    case 0:
        return {left + static_cast<double>(i * par.mapWidth) / p.m_xCells,
                bottom - static_cast<double>(j * par.mapHeight) / p.m_yCells};
    case 1:
        return {left + static_cast<double>(i * par.mapWidth) / p.m_xCells,
                bottom - static_cast<double>(k * par.sideHeight) / p.m_zCells};
    default:
        return {left + static_cast<double>(j * par.mapWidth) / p.m_yCells,
                bottom - static_cast<double>(k * par.sideHeight) / p.m_zCells};
    }
}

double CSearch::FieldAngle(int plane, const CellTriple& cell, double x, double y) const
{
    const int i = cell.i, j = cell.j, k = cell.k;
    if (!m_ctx.curMap || !CellReadable(i, j, k))
        return 0;
    const CAData& d = m_ctx.data;
    const FieldCell& c = d.Cell(i, j, k);
    const PointF corner = CellToMap(plane, i, j, k);
    const double p = m_ctx.curMap->pixelsPerCell;

    // Each component interpolated along its own axis only, between the cell
    // and its neighbour on that axis: h0 + (h1 - h0) * offset / p.
    auto lerp = [p](float h0, float h1, double offset) {
        return static_cast<double>(h0) +
               (static_cast<double>(h1) - static_cast<double>(h0)) * offset / p;
    };
    double u = 0, v = 0;
    const double dx = x - corner.x;
    const double dy = corner.y - y;
    switch (plane) {
    case 0:
        u = lerp(c.hx, d.Cell(i + 1, j, k).hx, dx);
        v = lerp(c.hy, d.Cell(i, j + 1, k).hy, dy);
        break;
    case 1:
        u = lerp(c.hx, d.Cell(i + 1, j, k).hx, dx);
        v = lerp(c.hz, d.Cell(i, j, k + 1).hz, dy);
        break;
    default:
        u = lerp(c.hy, d.Cell(i, j + 1, k).hy, dx);
        v = lerp(c.hz, d.Cell(i, j, k + 1).hz, dy);
        break;
    }
    return std::atan2(v, u);
}

double CSearch::FieldStrength(int i, int j, int k) const
{
    if (!CellReadable(i, j, k))
        return 0;
    const CAData& d = m_ctx.data;
    const FieldCell& c = d.Cell(i, j, k);
    // Sums in single precision, halved in double: the cell-centre values.
    const double hx = static_cast<double>(c.hx + d.Cell(i + 1, j, k).hx) * 0.5;
    const double hy = static_cast<double>(c.hy + d.Cell(i, j + 1, k).hy) * 0.5;
    const double hz = static_cast<double>(c.hz + d.Cell(i, j, k + 1).hz) * 0.5;
    if (m_ctx.param.m_antennaChoice == 1)  // two antennas: the vertical one is missing
        return std::sqrt(hx * hx + hy * hy);
    return std::sqrt(hx * hx + hy * hy + hz * hz);
}

double CSearch::DistanceIndication(double strength)
{
    return 1 / std::exp(std::log(strength) / 3);
}
