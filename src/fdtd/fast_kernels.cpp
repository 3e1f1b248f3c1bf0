// Each row loop evaluates, per element,
//   new = cb·(a − b − c + d) + ca·old
// left to right in single precision, exactly as the reference kernels; the
// loops only run over k, so vectorising them changes no result.
#if defined(__GNUC__) && !defined(__clang__)
// At -O2 g++ vectorises only loops whose trip count it knows; these rows are
// as long as the grid is high. No contraction, no fast-math is implied.
#pragma GCC optimize("vect-cost-model=dynamic")
#endif
#include "fdtd/fast_kernels.h"

#include <cstdint>

namespace {
using Out = float* __restrict;
using In = const float* __restrict;

// ex(i, j, k) over k = k0 … k1 − 1: hz − hz(j − 1) − hy + hy(k − 1).
inline void RowEx(Out e, In hz, In hzJ, In hy, In ca, In cb, int k0, int k1)
{
    for (int k = k0; k < k1; ++k)
        e[k] = cb[k] * (hz[k] - hzJ[k] - hy[k] + hy[k - 1]) + ca[k] * e[k];
}

// ey(i, j, k): hx − hx(k − 1) − hz + hz(i − 1).
inline void RowEy(Out e, In hx, In hz, In hzI, In ca, In cb, int k0, int k1)
{
    for (int k = k0; k < k1; ++k)
        e[k] = cb[k] * (hx[k] - hx[k - 1] - hz[k] + hzI[k]) + ca[k] * e[k];
}

// ez(i, j, k): hy − hy(i − 1) − hx + hx(j − 1).
inline void RowEz(Out e, In hy, In hyI, In hx, In hxJ, In ca, In cb, int k0, int k1)
{
    for (int k = k0; k < k1; ++k)
        e[k] = cb[k] * (hy[k] - hyI[k] - hx[k] + hxJ[k]) + ca[k] * e[k];
}

// hx(i, j, k): ey(k + 1) − ey − ez(j + 1) + ez.
inline void RowHx(Out h, In ey, In ez, In ezJ, In da, In db, int k1)
{
    for (int k = 0; k < k1; ++k)
        h[k] = db[k] * (ey[k + 1] - ey[k] - ezJ[k] + ez[k]) + da[k] * h[k];
}

// hy(i, j, k): ez(i + 1) − ez − ex(k + 1) + ex.
inline void RowHy(Out h, In ez, In ezI, In ex, In da, In db, int k1)
{
    for (int k = 0; k < k1; ++k)
        h[k] = db[k] * (ezI[k] - ez[k] - ex[k + 1] + ex[k]) + da[k] * h[k];
}

// hz(i, j, k): ex(j + 1) − ex − ey(i + 1) + ey.
inline void RowHz(Out h, In ex, In exJ, In ey, In eyI, In da, In db, int k1)
{
    for (int k = 0; k < k1; ++k)
        h[k] = db[k] * (exJ[k] - ex[k] - eyI[k] + ey[k]) + da[k] * h[k];
}
} // namespace

namespace {
// Copies the four z-face values of two components of row j into the slots.
inline void CopyZRow(const ZFaceRows& copy, const float* a, const float* b, int64_t nb, int j, int kNear,
                     int kFar)
{
    float* n = copy.nearRows;
    float* f = copy.farRows;
    n[0 * nb + j] = a[kNear];
    n[1 * nb + j] = a[kNear + 1];
    n[2 * nb + j] = b[kNear];
    n[3 * nb + j] = b[kNear + 1];
    f[0 * nb + j] = a[kFar];
    f[1 * nb + j] = a[kFar + 1];
    f[2 * nb + j] = b[kFar];
    f[3 * nb + j] = b[kFar + 1];
}
} // namespace

void FastUpdateEPlane(const FastFields& f, int i, ZFaceRows copy)
{
    const FastLattice& L = f.lat;
    const int nz = L.nz, ny = L.ny;
    const int64_t sx = L.sx, sy = L.sy, nb = L.nb;
    const int64_t plane = i * sx;
    const bool copying = copy.nearRows != nullptr;
    auto copyRow = [&](int j) {
        if (copying) {
            const int64_t b = plane + j * sy;
            CopyZRow(copy, f.ex + b, f.ey + b, nb, j, 0, nz - 1);
        }
    };
    if (i >= L.nx) {
        // ex lies outside the box there, ey and ez are boundary values.
        for (int j = 0; j <= ny; ++j)
            copyRow(j);
        return;
    }
    if (i == 0) {
        // Only ex is interior on the plane x = 0.
        copyRow(0);
        for (int j = 1; j < ny; ++j) {
            const int64_t b = plane + j * sy;
            copyRow(j);
            RowEx(f.ex + b, f.hz + b, f.hz + b - sy, f.hy + b, f.caX, f.cbX, 1, nz);
        }
        copyRow(ny);
        return;
    }
    copyRow(0);
    RowEy(f.ey + plane, f.hx + plane, f.hz + plane, f.hz + plane - sx, f.caY, f.cbY, 1, nz);
    for (int j = 1; j < ny; ++j) {
        const int64_t b = plane + j * sy;
        copyRow(j);
        RowEx(f.ex + b, f.hz + b, f.hz + b - sy, f.hy + b, f.caX, f.cbX, 1, nz);
        RowEy(f.ey + b, f.hx + b, f.hz + b, f.hz + b - sx, f.caY, f.cbY, 1, nz);
        RowEz(f.ez + b, f.hy + b, f.hy + b - sx, f.hx + b, f.hx + b - sy, f.caZ, f.cbZ, 0, nz);
    }
    copyRow(ny);
}

void FastUpdateHPlane(const FastFields& f, int i, ZFaceRows copy)
{
    const FastLattice& L = f.lat;
    const int nz = L.nz, ny = L.ny;
    const int64_t sx = L.sx, sy = L.sy, nb = L.nb;
    const int64_t plane = i * sx;
    const bool copying = copy.nearRows != nullptr;
    auto copyRow = [&](int j) {
        if (copying) {
            const int64_t b = plane + j * sy;
            CopyZRow(copy, f.hx + b, f.hy + b, nb, j, 0, nz - 2);
        }
    };
    if (i == L.nx) {
        // Only hx lies inside the box on the plane x = nx.
        for (int j = 0; j < ny; ++j) {
            const int64_t b = plane + j * sy;
            copyRow(j);
            RowHx(f.hx + b, f.ey + b, f.ez + b, f.ez + b + sy, f.daX, f.dbX, nz);
        }
        copyRow(ny);
        return;
    }
    for (int j = 0; j < ny; ++j) {
        const int64_t b = plane + j * sy;
        copyRow(j);
        RowHx(f.hx + b, f.ey + b, f.ez + b, f.ez + b + sy, f.daX, f.dbX, nz);
        RowHy(f.hy + b, f.ez + b, f.ez + b + sx, f.ex + b, f.daY, f.dbY, nz);
        RowHz(f.hz + b, f.ex + b, f.ex + b + sy, f.ey + b, f.ey + b + sx, f.daZ, f.dbZ, nz + 1);
    }
    copyRow(ny);
    const int64_t b = plane + ny * sy;
    RowHy(f.hy + b, f.ez + b, f.ez + b + sx, f.ex + b, f.daY, f.dbY, nz);
}
