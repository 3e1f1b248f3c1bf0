#include "export/field_arrays.h"

#include <cmath>
#include <cstring>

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

// The member of the cell record that holds a stored component.
float FieldCell::*Member(FieldArray a)
{
    switch (a) {
    case FieldArray::Ex:
        return &FieldCell::ex;
    case FieldArray::Ey:
        return &FieldCell::ey;
    case FieldArray::Ez:
        return &FieldCell::ez;
    case FieldArray::Hx:
        return &FieldCell::hx;
    case FieldArray::Hy:
        return &FieldCell::hy;
    case FieldArray::Hz:
    case FieldArray::Htot:
        break;
    }
    return &FieldCell::hz;
}

// The first and one past the last of `count` items that share `part` of
// `parts` takes.
struct Share {
    int64_t begin, end;
    Share(int64_t count, int part, int parts)
        : begin(count * part / parts), end(count * (part + 1) / parts)
    {
    }
};

// The mean of one H component over the staggered positions around a node
// that lie inside the box: the two half-cell offsets of each of the two
// shifted axes, index n-1 at most (position n-1/2). The sum runs over the
// cells in index order (x, then y, then z), in double.
struct NodeAverage {
    const CAData& data;
    int nx, ny, nz;

    // The cells a shifted axis takes around node a: a-1 and a inside 0..n-1.
    struct Span {
        int first, count;
    };
    static Span Around(int a, int n)
    {
        const int lo = a - 1 < 0 ? a : a - 1;
        const int hi = a > n - 1 ? a - 1 : a;
        return {lo, hi - lo + 1};
    }

    double Hx(int i, int j, int k) const { return Mean(&FieldCell::hx, {i, 1}, Around(j, ny), Around(k, nz)); }
    double Hy(int i, int j, int k) const { return Mean(&FieldCell::hy, Around(i, nx), {j, 1}, Around(k, nz)); }
    double Hz(int i, int j, int k) const { return Mean(&FieldCell::hz, Around(i, nx), Around(j, ny), {k, 1}); }

    double Mean(float FieldCell::*m, Span si, Span sj, Span sk) const
    {
        double sum = 0;
        for (int i = si.first; i < si.first + si.count; ++i)
            for (int j = sj.first; j < sj.first + sj.count; ++j) {
                const FieldCell* row = data.m_grid + int64_t{i} * data.m_strideX + int64_t{j} * data.m_strideY;
                for (int k = sk.first; k < sk.first + sk.count; ++k)
                    sum += row[k].*m;
            }
        return sum / (si.count * sj.count * sk.count);
    }

    // |H| at node (i, j, k).
    float Magnitude(int i, int j, int k) const
    {
        const double x = Hx(i, j, k), y = Hy(i, j, k), z = Hz(i, j, k);
        return static_cast<float>(std::sqrt(x * x + y * y + z * z));
    }

    // The same, the same sums in the same order, with the four cells of
    // each mean taken directly where the node is inside the box on every
    // axis.
    float FastMagnitude(int i, int j, int k) const
    {
        if (i < 1 || i > nx - 1 || j < 1 || j > ny - 1 || k < 1 || k > nz - 1)
            return Magnitude(i, j, k);
        const int64_t sx = data.m_strideX, sy = data.m_strideY;
        const FieldCell* c = data.m_grid + i * sx + j * sy + k;
        double x = 0, y = 0, z = 0;
        x += c[-sy - 1].hx; // (i, j-1, k-1), (i, j-1, k), (i, j, k-1), (i, j, k)
        x += c[-sy].hx;
        x += c[-1].hx;
        x += c[0].hx;
        y += c[-sx - 1].hy; // (i-1, j, k-1), (i-1, j, k), (i, j, k-1), (i, j, k)
        y += c[-sx].hy;
        y += c[-1].hy;
        y += c[0].hy;
        z += c[-sx - sy].hz; // (i-1, j-1, k), (i-1, j, k), (i, j-1, k), (i, j, k)
        z += c[-sx].hz;
        z += c[-sy].hz;
        z += c[0].hz;
        x /= 4;
        y /= 4;
        z /= 4;
        return static_cast<float>(std::sqrt(x * x + y * y + z * z));
    }
};

// Floats stored one by one from `at`, whatever its alignment.
struct FloatsAt {
    void* at;
    void Put(int64_t index, float v) const
    {
        std::memcpy(static_cast<unsigned char*>(at) + index * int64_t{sizeof(float)}, &v, sizeof v);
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
        const float FieldCell::*m = Member(a);
        for (size_t n = 0; n < out.size(); ++n)
            out[n] = data.m_grid[n].*m;
        return out;
    }
    const NodeAverage avg{data, l.na - 1, l.nb - 1, l.nc - 1};
    size_t n = 0;
    for (int i = 0; i < l.na; ++i)
        for (int j = 0; j < l.nb; ++j)
            for (int k = 0; k < l.nc; ++k)
                out[n++] = avg.Magnitude(i, j, k);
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

void FillStoreSlab(const CAData& data, const Lattice& l, FieldArray a, int firstI, int countI, void* slab,
                   int part, int parts)
{
    const FloatsAt out{slab};
    // A share is a run of whole (i, j) rows of nc values.
    const Share rows(int64_t{countI} * l.nb, part, parts);
    const int64_t firstRow = int64_t{firstI} * l.nb;
    if (a != FieldArray::Htot) {
        const float FieldCell::*m = Member(a);
        const FieldCell* in = data.m_grid + (firstRow + rows.begin) * l.nc;
        const int64_t o = rows.begin * l.nc;
        const int64_t n = (rows.end - rows.begin) * l.nc;
        for (int64_t v = 0; v < n; ++v)
            out.Put(o + v, in[v].*m);
        return;
    }
    const NodeAverage avg{data, l.na - 1, l.nb - 1, l.nc - 1};
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        const int i = static_cast<int>((firstRow + r) / l.nb), j = static_cast<int>((firstRow + r) % l.nb);
        const int64_t o = r * l.nc;
        for (int k = 0; k < l.nc; ++k)
            out.Put(o + k, avg.FastMagnitude(i, j, k));
    }
}

void FillXFastestSlab(const CAData& data, const Lattice& l, FieldArray a, int firstK, int countK, float* out,
                      int part, int parts)
{
    // A share is a run of y rows; each output row (one j, one k) is written
    // in order from the cells at every i. The cells of the row at the next k
    // sit next to these in the store, on the cache lines just read: a row of
    // lines is read once for the few rows of output it holds.
    const Share js(l.nb, part, parts);
    const int64_t plane = int64_t{l.na} * l.nb;
    if (a != FieldArray::Htot) {
        const float FieldCell::*m = Member(a);
        for (int64_t j = js.begin; j < js.end; ++j)
            for (int kk = 0; kk < countK; ++kk) {
                float* row = out + kk * plane + j * l.na;
                const FieldCell* cell = data.m_grid + j * l.nc + firstK + kk;
                for (int i = 0; i < l.na; ++i)
                    row[i] = cell[int64_t{i} * data.m_strideX].*m;
            }
        return;
    }
    const NodeAverage avg{data, l.na - 1, l.nb - 1, l.nc - 1};
    // |H| reads the neighbours in x and y too, in the same order.
    for (int64_t j = js.begin; j < js.end; ++j)
        for (int kk = 0; kk < countK; ++kk) {
            float* row = out + kk * plane + j * l.na;
            for (int i = 0; i < l.na; ++i)
                row[i] = avg.FastMagnitude(i, static_cast<int>(j), firstK + kk);
        }
}

void FillXFastestSlabs(const CAData& data, const Lattice& l, int firstK, int countK,
                       unsigned char* const out[kFieldArrayCount], int part, int parts)
{
    // A share is a run of y rows. For each i, the share's (i, j) rows of the
    // store lie one after the other: the cells of the slab's planes in each
    // are read once, all their components going to their own arrays. The
    // few output lines that the next i completes stay in the caches; |H|
    // reads the cells of the rows just before (i-1 or j-1), read already.
    const Share js(l.nb, part, parts);
    const size_t plane = size_t(l.na) * l.nb * sizeof(float);
    const size_t rowBytes = size_t(countK) * sizeof(FieldCell);
    const NodeAverage avg{data, l.na - 1, l.nb - 1, l.nc - 1};
    auto store = [](unsigned char* at, float v) { std::memcpy(at, &v, sizeof v); };
    constexpr int kAhead = 4;
    for (int i = 0; i < l.na; ++i) {
        const FieldCell* slice = data.m_grid + int64_t{i} * data.m_strideX + firstK;
        for (int64_t j = js.begin; j < js.end; ++j) {
            const FieldCell* cell = slice + j * l.nc;
            // The row a few j further on, asked for ahead.
            if (j + kAhead < js.end) {
                const char* ahead = reinterpret_cast<const char*>(cell + kAhead * l.nc);
                for (size_t b = 0; b < rowBytes + 63; b += 64)
                    __builtin_prefetch(ahead + b);
            }
            const size_t at = (size_t(j) * l.na + i) * sizeof(float);
            for (int kk = 0; kk < countK; ++kk) {
                const FieldCell& c = cell[kk];
                const size_t o = kk * plane + at;
                store(out[0] + o, c.ex);
                store(out[1] + o, c.ey);
                store(out[2] + o, c.ez);
                store(out[3] + o, c.hx);
                store(out[4] + o, c.hy);
                store(out[5] + o, c.hz);
                store(out[6] + o, avg.FastMagnitude(i, static_cast<int>(j), firstK + kk));
            }
        }
    }
}

void FillPointsSlab(const Lattice& l, int firstI, int countI, void* slab, int part, int parts)
{
    const FloatsAt out{slab};
    const Share rows(int64_t{countI} * l.nb, part, parts);
    const int64_t firstRow = int64_t{firstI} * l.nb;
    for (int64_t r = rows.begin; r < rows.end; ++r) {
        const int i = static_cast<int>((firstRow + r) / l.nb), j = static_cast<int>((firstRow + r) % l.nb);
        const float x = static_cast<float>(i * l.cellSize), y = static_cast<float>(j * l.cellSize);
        int64_t o = r * l.nc * 3;
        for (int k = 0; k < l.nc; ++k) {
            out.Put(o++, x);
            out.Put(o++, y);
            out.Put(o++, static_cast<float>(k * l.cellSize));
        }
    }
}

std::vector<double> NodeCoordinates(int n, double cellSize)
{
    std::vector<double> c(n);
    for (int i = 0; i < n; ++i)
        c[i] = i * cellSize;
    return c;
}
