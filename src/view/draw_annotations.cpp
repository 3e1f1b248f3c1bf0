// The view's texts: the plane title, the read-out boxes of the two drags,
// the notice of a map without results and the parameter block of the
// printed page.
#include <algorithm>
#include <cstdio>
#include <string>

#include "case/aparam.h"
#include "case/input_rules.h"
#include "fdtd/store/adata.h"
#include "view/draw_context.h"
#include "search/search.h"
#include "view/curve_wnd.h"
#include "view/surface_objects.h"
#include "view/resources.h"
#include "view/view_text.h"

namespace {

// The format must hold exactly one int conversion. snprintf cuts longer text to fit the buffer;
// the longest use here, "illegal plane: " with an eleven-character number, takes 26 of the 31
// usable characters.
std::string Printf(const char* format, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The probe's circle around the mouse.
constexpr int kProbeRadius = 4;

const char* const kPlaneWords[3] = {"x - y", "x - z", "y - z"};
const char* const kProfileWords[2] = {"absolute", "signed"};
const char* const kAntennaWords[2] = {"3", "2"};

// The parameter value is the table index itself, so the order of the words carries meaning. A
// value outside 0..count-1 gives an empty text instead of a read past the table.
const char* Word(const char* const* words, int count, int value)
{
    return value >= 0 && value < count ? words[value] : "";
}

// The cell indices of the view plane's axes, as the read-outs show them.
std::string CellIndexText(int plane, int i, int j, int k)
{
    // Takes the raw view plane, not DrawnPlane(): 3 reads as x-y, as in the title, and a value
    // that names no plane is reported in words although the map itself falls back to x-y.
    char buffer[64];
    if (plane == kPlaneXY || plane == 3)
        std::snprintf(buffer, sizeof buffer, "x: %d  y: %d", i, j);
    else if (plane == kPlaneXZ)
        std::snprintf(buffer, sizeof buffer, "x: %d  z: %d", i, k);
    else if (plane == kPlaneYZ)
        std::snprintf(buffer, sizeof buffer, "y: %d  z: %d", j, k);
    else
        return "invalid plane";
    return buffer;
}

}  // namespace

// Hangs on the client rectangle and not on a map frame, because PaintAll calls it before it knows
// whether there is a usable layout. It names the raw view plane, so an illegal value shows here
// while DrawnPlane() quietly falls back to x-y.
void CCurveWnd::DrawTitle(DrawContext& dc)
{
    ScopedFont font(dc, ToFont(m_res->titleFont));
    const Rect& c = m_clientRect;
    const int cx = c.left + (c.right - c.left) / 2;
    const int cy = c.top + m_par.topMargin;
    const int hw = Nearest((m_par.mapWidth / 6) * m_par.scale);
    const int hh = Nearest(15 * m_par.scale);
    const int plane = m_param->m_viewPlane;
    std::string text;
    if (plane == kPlaneXZ)
        text = "X - Z Plane";
    else if (plane == kPlaneYZ)
        text = "Y - Z Plane";
    else if (plane == kPlaneXY || plane == 3)
        text = "X - Y Plane";
    else
        text = Printf("illegal plane: %d", plane);
    dc.DrawText(text, {cx - hw, cy - hh, cx + hw, cy + hh}, kTextCenter);
}

// The box starts to the right of a point that is left of the source or level with it, and is
// shifted left for a point beyond the source. At scale 1 the gap g is 20, so a point at x = 100
// left of the source gets a box from x = 120. Without a selected map it goes to the right.
// DrawChosenPath places the length text with it too.
Rect CCurveWnd::ReadoutBox(Point at) const
{
    const int g = Nearest(20 * m_par.scale);
    const int left = m_curMap && at.x > m_curMap->source.x ? at.x - m_par.boxHalfWidth - g : at.x + g;
    const int top = at.y - m_par.labelHalfHeight;
    return {left, top, left + 2 * m_par.boxHalfWidth, top + 2 * m_par.boxHalfHeight};
}

Rect CCurveWnd::ReadoutArea(Point at) const
{
    const Rect box = ReadoutBox(at);
    // The circle's stroke reaches half the pen's width beyond it; the cell
    // read-out has no circle and costs a few pixels more.
    const int r = kProbeRadius + (m_res ? m_res->redPen.width : 1) + 1;
    // The union of text box and circle. With a pen one unit wide r is 6, so a point at x = 100
    // needs at least 94 to 107; the extra unit on the right and bottom allows for exclusive edges.
    return {std::min(box.left, at.x - r), std::min(box.top, at.y - r), std::max(box.right, at.x + r + 1),
            std::max(box.bottom, at.y + r + 1)};
}

CellTriple CCurveWnd::ReadoutCell()
{
    // The dipole's x and y cells and the search plane's z cell are the starting triple, and also
    // the answer when no map is selected.
    CellTriple cell{m_param->m_dipoleX, m_param->m_dipoleY, m_param->m_searchPlaneZ};
    if (!m_curMap) return cell;
    // Finding the cell reads no field: without a grid store an empty one does.
    static const CAData kNoData;
    const SearchInputs in{*m_param, m_data ? *m_data : kNoData, m_par};
    m_search.Search(in).MapToCell(DrawnPlane(), cell, m_mouse.x, m_mouse.y);
    return cell;
}

// Falls back to the cell's indices when a run is active, when there is no grid store or when
// SampleCell fails; the circle is drawn only together with field values.
void CCurveWnd::DrawProbe(DrawContext& dc)
{
    ScopedFont font(dc, ToFont(m_res->labelFont));
    m_readoutRect = ReadoutBox(m_mouse);
    const CellTriple cell = ReadoutCell();
    CellSample sample;
    std::string text;
    // While a run writes the cells the probe shows where it is, not what.
    if (!m_runActive && m_data && SampleCell(*m_param, *m_data, cell.i, cell.j, cell.k, sample)) {
        ScopedPen pen(dc, ToPen(m_res->redPen));
        const int r = kProbeRadius;
        const Point corner{m_mouse.x - r, m_mouse.y - r};
        // Start and end lie on the same ray, which makes Arc draw the full circle.
        dc.Arc({m_mouse.x - r, m_mouse.y - r, m_mouse.x + r, m_mouse.y + r}, corner, corner);
        text = "Hx: " + FormatExp(sample.hx, 3) + "\nHy: " + FormatExp(sample.hy, 3) + "\nHz: " +
               FormatExp(sample.hz, 3) + "\nHtot: " + FormatExp(sample.htot, 3);
    } else {
        text = CellIndexText(m_param->m_viewPlane, cell.i, cell.j, cell.k);
    }
    dc.DrawText(text, m_readoutRect, kTextLeft | kTextTop);
}

void CCurveWnd::DrawCellReadout(DrawContext& dc)
{
    ScopedFont font(dc, ToFont(m_res->labelFont));
    m_readoutRect = ReadoutBox(m_mouse);
    const CellTriple cell = ReadoutCell();
    const int plane = m_param->m_viewPlane;
    // A plane above 3 leaves the box empty; 3 itself still reads as x-y.
    const std::string text = plane > 3 ? std::string() : CellIndexText(plane, cell.i, cell.j, cell.k);
    dc.DrawText(text, m_readoutRect, kTextLeft | kTextTop);
}

void CCurveWnd::DrawNoDataNotice(DrawContext& dc)
{
    // DrawMap selects the current map, so PaintAll has to call it before this notice.
    if (!m_curMap) return;
    // A quarter down the map: clear of the source at the x-y map's centre
    // and of the dipole in the ground of the side maps.
    const Rect& map = m_curMap->rect;
    const int cy = map.top + map.Height() / 4;
    ScopedFont font(dc, ToFont(m_res->labelFont));
    dc.DrawText(kNoDataNotice, {map.left, cy - m_par.labelHalfHeight, map.right, cy + m_par.labelHalfHeight},
                kTextCenter | kTextVCenter | kTextSingleLine);
}

// Needs the map selected by DrawMap, since all positions hang on the lower left corner of its
// frame and m_curMap is not tested here. PaintAll calls it when not painting the window.
void CCurveWnd::DrawParameterBlock(DrawContext& dc)
{
    const CAParam& p = *m_param;
    ScopedFont font(dc, ToFont(m_res->blockFont));
    const int w = m_par.mapWidth;
    const int r = m_par.rowHeight;
    const int x0 = m_curMap->rect.left;
    const int y = m_curMap->rect.bottom;
    // Row 0 starts five row heights below the map; the file name stands in the fourth, which
    // leaves one empty row between them.
    const int t = y + 5 * r;
    auto row = [&](int index, int from, int to) { return Rect{from, t + index * r, to, t + (index + 1) * r}; };
    // Label and value share one box, one flush left and the other flush right. Without clipping a
    // long text runs on past the column.
    auto pair = [&](int index, int from, int to, const std::string& label, const std::string& value) {
        dc.DrawText(label, row(index, from, to), kTextLeft | kTextNoClip);
        dc.DrawText(value, row(index, from, to), kTextRight | kTextNoClip);
    };

    dc.DrawText("File:  " + p.m_fileName, {x0, y + 3 * r, x0 + w, y + 4 * r}, kTextLeft);

    // With w = 480 the three columns span 0 to 100, 140 to 300 and 340 to 480 from x0, leaving
    // gaps of 40.
    const int c1a = x0, c1b = x0 + w / 3 - 3 * (w / 24);
    pair(0, c1a, c1b, "Yee Cell Size", Printf("%2d cm", p.m_cellSizeCm));
    pair(1, c1a, c1b, "X Cells", Printf("%3d", p.m_xCells));
    pair(2, c1a, c1b, "Y Cells", Printf("%3d", p.m_yCells));
    pair(3, c1a, c1b, "Z Cells", Printf("%3d", p.m_zCells));

    const int c2a = x0 + w / 3 - w / 24, c2b = x0 + 2 * w / 3 - w / 24;
    pair(0, c2a, c2b, "Burial Depth", Printf("%3d cm", p.m_burialDepth));
    pair(1, c2a, c2b, "Dipole Inclination", Printf("%2d deg", p.m_inclination));
    pair(2, c2a, c2b, "Search Plane Elevation", Printf("%3d cm", p.m_searchElevation));

    const int c3a = x0 + 2 * w / 3 + w / 24, c3b = x0 + w;
    pair(0, c3a, c3b, "View Plane", Word(kPlaneWords, 3, p.m_viewPlane));
    pair(1, c3a, c3b, "H Field Profile", Word(kProfileWords, 2, p.m_profileMode));
    pair(2, c3a, c3b, "# of Antennas", Word(kAntennaWords, 2, p.m_antennaChoice));

    // Fifteenths of the map width, multiplied before dividing to keep the precision. The layer
    // table ends at col(10), two thirds across, so rows 8 to 10 of the third column can stand
    // beside it.
    auto col = [&](int k) { return x0 + k * w / 15; };
    const int w48 = w / 48;
    dc.DrawText("Layers:", row(5, col(0), col(2)), kTextLeft | kTextNoClip);
    dc.DrawText("Depth [cm]", row(5, col(2), col(4)), kTextCenter | kTextNoClip);
    dc.DrawText(kMuRLabel, row(5, col(4), col(6)), kTextCenter | kTextNoClip);
    dc.DrawText(kEpsRLabel, row(5, col(6), col(8)), kTextCenter | kTextNoClip);
    dc.DrawText("\xcf\x83 [S/m]", row(5, col(8), col(10)), kTextCenter | kTextNoClip);
    for (int n = 0; n < kLayerCount; ++n) {
        const CLayer& layer = p.m_layers[kLayerCount - 1 - n];  // Air first, Soil last
        const int index = 6 + n;
        dc.DrawText(layer.m_name, row(index, col(0), col(2)), kTextLeft | kTextNoClip);
        dc.DrawText(Printf("%3d", layer.m_depth), row(index, col(2), col(4) - 3 * w48), kTextRight | kTextNoClip);
        dc.DrawText(layer.m_muText, row(index, col(4), col(6) - 2 * w48), kTextRight | kTextNoClip);
        dc.DrawText(layer.m_epsText, row(index, col(6), col(8) - 2 * w48), kTextRight | kTextNoClip);
        dc.DrawText(layer.m_sigmaText, row(index, col(8), col(10) - w48), kTextRight | kTextNoClip);
    }

    // Only a run other than the standard one says how it computed, so that a
    // standard page stays as it always was.
    if (p.m_fieldAccuracy == 1)
        pair(8, c3a, c3b, "Field Accuracy", "to the edge");
    // Rows 9 and 10 are fixed: row 8 stays blank on a standard page and nothing moves up.
    pair(9, c3a, c3b, "Iteration Steps", Printf("%d", p.m_stepCount));
    pair(10, c3a, c3b, "Computing Time", p.m_computingTime);
}
