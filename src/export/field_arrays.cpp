#include "export/field_arrays.h"

#include <cmath>

#include "case/aparam.h"
#include "export/field_export.h"
#include "fdtd/store/adata.h"

namespace {
const FieldArrayInfo kInfo[kFieldArrayCount] = {
    {"ex", "V/m", "(i+1/2, j, k)"},     {"ey", "V/m", "(i, j+1/2, k)"},
    {"ez", "V/m", "(i, j, k+1/2)"},     {"hx", "A/m", "(i, j+1/2, k+1/2)"},
    {"hy", "A/m", "(i+1/2, j, k+1/2)"}, {"hz", "A/m", "(i+1/2, j+1/2, k)"},
    {"htot", "A/m", "(i, j, k)"},
};

float Component(const FieldCell& c, FieldArray a)
{
    switch (a) {
    case FieldArray::Ex:
        return c.ex;
    case FieldArray::Ey:
        return c.ey;
    case FieldArray::Ez:
        return c.ez;
    case FieldArray::Hx:
        return c.hx;
    case FieldArray::Hy:
        return c.hy;
    case FieldArray::Hz:
        return c.hz;
    case FieldArray::Htot:
        break;
    }
    return 0;
}

// The mean of one H component over the staggered positions around a node
// that lie inside the box: the two half-cell offsets of each of the two
// shifted axes, index n-1 at most (position n-1/2).
struct NodeAverage {
    const CAData& data;
    int nx, ny, nz;

    double Hx(int i, int j, int k) const { return Mean(&FieldCell::hx, i, i, j - 1, j, k - 1, k); }
    double Hy(int i, int j, int k) const { return Mean(&FieldCell::hy, i - 1, i, j, j, k - 1, k); }
    double Hz(int i, int j, int k) const { return Mean(&FieldCell::hz, i - 1, i, j - 1, j, k, k); }

    double Mean(float FieldCell::*m, int i0, int i1, int j0, int j1, int k0, int k1) const
    {
        // A shifted axis keeps 0..n-1; an unshifted one (i0 == i1) its node.
        auto lo = [](int a0, int a1) { return a0 == a1 ? a0 : (a0 < 0 ? a1 : a0); };
        auto hi = [](int a0, int a1, int n) { return a0 == a1 ? a1 : (a1 > n - 1 ? a0 : a1); };
        double sum = 0;
        int count = 0;
        for (int i = lo(i0, i1); i <= hi(i0, i1, nx); ++i)
            for (int j = lo(j0, j1); j <= hi(j0, j1, ny); ++j)
                for (int k = lo(k0, k1); k <= hi(k0, k1, nz); ++k) {
                    sum += data.Cell(i, j, k).*m;
                    ++count;
                }
        return count ? sum / count : 0.0;
    }
};
} // namespace

const FieldArrayInfo& InfoOf(FieldArray a)
{
    return kInfo[static_cast<int>(a)];
}

Lattice CheckedLattice(const CAParam& param, const CAData& data)
{
    Lattice l;
    l.na = param.m_xCells + 1;
    l.nb = param.m_yCells + 1;
    l.nc = param.m_zCells + 1;
    l.cellSize = param.m_cellSizeCm / 100.0;
    if (!data.m_valid || !data.m_grid)
        throw FieldExportError("the case holds no computed field; compute it first with 'tallowmere-cli run'");
    if (param.m_xCells < 1 || param.m_yCells < 1 || param.m_zCells < 1 || data.m_cellCount != l.Nodes() ||
        data.m_strideX != int64_t{l.nb} * l.nc || data.m_strideY != l.nc)
        throw FieldExportError("the stored field does not have the case's cell counts");
    return l;
}

std::vector<float> ExtractArray(const CAData& data, const Lattice& l, FieldArray a)
{
    std::vector<float> out(static_cast<size_t>(l.Nodes()));
    if (a != FieldArray::Htot) {
        for (size_t n = 0; n < out.size(); ++n)
            out[n] = Component(data.m_grid[n], a);
        return out;
    }
    const NodeAverage avg{data, l.na - 1, l.nb - 1, l.nc - 1};
    size_t n = 0;
    for (int i = 0; i < l.na; ++i)
        for (int j = 0; j < l.nb; ++j)
            for (int k = 0; k < l.nc; ++k) {
                const double hx = avg.Hx(i, j, k), hy = avg.Hy(i, j, k), hz = avg.Hz(i, j, k);
                out[n++] = static_cast<float>(std::sqrt(hx * hx + hy * hy + hz * hz));
            }
    return out;
}

std::vector<float> XFastest(const std::vector<float>& values, const Lattice& l)
{
    std::vector<float> out(values.size());
    size_t n = 0;
    for (int k = 0; k < l.nc; ++k)
        for (int j = 0; j < l.nb; ++j)
            for (int i = 0; i < l.na; ++i)
                out[n++] = values[(static_cast<size_t>(i) * l.nb + j) * l.nc + k];
    return out;
}

std::vector<double> NodeCoordinates(int n, double cellSize)
{
    std::vector<double> c(n);
    for (int i = 0; i < n; ++i)
        c[i] = i * cellSize;
    return c;
}
