// The profiles of the side planes' graphs and the single-cell sample.
#include <cmath>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "view/curve_wnd.h"

namespace {
// floor(v + 0.5) as a pixel offset; a value beyond the int range (a tiny
// scale with two antennas can send Hz far off the graph) stops at its edge.
int OffsetOf(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r > -1e9))
        return r != r ? 0 : -1000000000;
    if (r > 1e9)
        return 1000000000;
    return static_cast<int>(r);
}
} // namespace

void CCurveWnd::ResetProfiles()
{
    // The count indexes the 401-value buffers: never beyond them.
    int n = m_param ? m_param->m_xCells : 0;
    n = n < 0 ? 0 : (n > kMaxCurvePoints ? kMaxCurvePoints : n);
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (CurveData& c : m_profile[plane]) {
            c.shown = false;
            c.count = n;
        }
    m_distanceCurve.count = kMaxPathPoints;
}

void CCurveWnd::ComputeProfile(int plane)
{
    if (plane != kPlaneXZ && plane != kPlaneYZ)
        return;
    SelectPlane(plane);
    if (!m_param || !m_data || !CellsMatch(*m_param, *m_data))
        return;
    const CAParam& par = *m_param;
    const CAData& data = *m_data;
    const bool alongX = plane == kPlaneXZ;
    const int k = par.m_searchPlaneZ;
    const int fixed = alongX ? par.m_dipoleY : par.m_dipoleX;
    const int lineCells = alongX ? data.m_nx : data.m_ny;
    const int fixedCells = alongX ? data.m_ny : data.m_nx;
    // The line's fixed indices are derived by validation; a case changed
    // since then may place them outside the grid.
    if (k < 0 || k >= data.m_nz || fixed < 0 || fixed >= fixedCells)
        return;
    CurveData* curves = m_profile[plane];
    int n = curves[kCompHx].count;
    if (n > lineCells)
        n = lineCells;
    if (n < 0)
        n = 0;
    const bool twoAntennas = par.m_antennaChoice == 1;

    double vmax = 0;
    for (int p = 0; p < n; ++p) {
        const int i = alongX ? p : fixed;
        const int j = alongX ? fixed : p;
        const FieldCell& c = data.Cell(i, j, k);
        const FieldCell& cx = data.Cell(i + 1, j, k);
        const FieldCell& cy = data.Cell(i, j + 1, k);
        const FieldCell& cz = data.Cell(i, j, k + 1);
        const double hx = static_cast<double>(c.hx + cx.hx) / 2;
        const double hy = static_cast<double>(c.hy + cy.hy) / 2;
        const double hz = static_cast<double>(c.hz + cz.hz) / 2;
        const double htot = twoAntennas ? std::sqrt(hx * hx + hy * hy)
                                        : std::sqrt(hx * hx + hy * hy + hz * hz);
        curves[kCompHx].value[p] = hx;
        curves[kCompHy].value[p] = hy;
        curves[kCompHz].value[p] = hz;
        curves[kCompHtot].value[p] = htot;
        if (htot > vmax)
            vmax = htot;
    }
    // A line without field has no scale: every offset 0.
    const double h = m_layout[plane].profile.vAxis.length;
    for (int comp = 0; comp < kProfileComponents; ++comp) {
        CurveData& curve = curves[comp];
        for (int p = 0; p < n; ++p)
            curve.offset[p] = vmax > 0 ? OffsetOf(curve.value[p] / vmax * h) : 0;
        curve.shown = true;
    }
}

bool SampleCell(const CAParam& param, const CAData& data, int i, int j, int k, CellSample& out)
{
    if (!CellsMatch(param, data))
        return false;
    if (i < 0 || i >= data.m_nx || j < 0 || j >= data.m_ny || k < 0 || k >= data.m_nz)
        return false;
    const FieldCell& c = data.Cell(i, j, k);
    out.hx = c.hx;
    out.hy = c.hy;
    out.hz = c.hz;
    out.htot = std::sqrt(out.hx * out.hx + out.hy * out.hy + out.hz * out.hz);
    return true;
}
