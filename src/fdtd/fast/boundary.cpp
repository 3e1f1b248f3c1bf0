#include "fdtd/fast/boundary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "fdtd/store/adata.h"

// Slots of a snapshot block: for each face four E rows or planes, then four
// H ones, each pair as (lower index, higher index) of the two planes kept:
//   near faces: lower = the face itself (B), higher = the plane inside (I);
//   far faces, E: lower = n − 1 (I), higher = n (B);
//   far faces, H: lower = n − 2 (I), higher = n − 1 (B).
// x and y faces keep (ey, ez) resp. (ex, ez) for E and (hy, hz) resp.
// (hx, hz) for H; z faces keep (ex, ey) and (hx, hy).
namespace {
constexpr int kSlots = 8;

int64_t RoundUp16(int64_t n)
{
    return (n + 15) / 16 * 16;
}

float* Align64(float* p)
{
    auto v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<float*>((v + 63) / 64 * 64);
}

int64_t Capacity(const FaceHistory& face)
{
    return int64_t{face.len0} * face.len1 * face.len2 * 6;
}
} // namespace

FastBoundary::FastBoundary(const FastFields& fields, CAData& data, const FastKernelSet& kernels)
    : m_f(fields), m_kernels(&kernels)
{
    const FastLattice& L = m_f.lat;
    if (L.nx < 4 || L.ny < 2 || L.nz < 2)
        throw std::invalid_argument("grid too small for the fast path");
    m_xPlane = RoundUp16(L.sx);
    m_yChunk = RoundUp16(kSlots * int64_t{L.nc});
    m_zChunk = RoundUp16(kSlots * int64_t{L.nb});
    const int64_t xNeed = kSlots * m_xPlane + 16;
    const int64_t yNeed = L.na * m_yChunk + 16;
    const int64_t zNeed = L.na * m_zChunk + 16;

    auto fits = [](const FaceHistory& face, int64_t need) {
        return face.data != nullptr && Capacity(face) >= need;
    };
    if (fits(data.m_nearX, xNeed) && fits(data.m_farX, xNeed) && fits(data.m_nearY, yNeed) &&
        fits(data.m_farY, yNeed) && fits(data.m_nearZ, zNeed) && fits(data.m_farZ, zNeed)) {
        auto base = [](FaceHistory& face) { return Align64(reinterpret_cast<float*>(face.data)); };
        m_xNear = base(data.m_nearX);
        m_xFar = base(data.m_farX);
        m_yNear = base(data.m_nearY);
        m_yFar = base(data.m_farY);
        m_zNear = base(data.m_nearZ);
        m_zFar = base(data.m_farZ);
    } else {
        const int64_t x = kSlots * m_xPlane, y = L.na * m_yChunk, z = L.na * m_zChunk;
        m_own = AlignedFloats(static_cast<size_t>(2 * (x + y + z)));
        float* p = m_own.Data();
        m_xNear = p;
        m_xFar = p + x;
        m_yNear = p + 2 * x;
        m_yFar = p + 2 * x + y;
        m_zNear = p + 2 * x + 2 * y;
        m_zFar = p + 2 * x + 2 * y + z;
    }
}

// The x faces keep (ey, ez) for E and (hy, hz) for H, the y faces (ex, ez)
// and (hx, hz); the far ones the planes (rows) n − 1 and n for E, n − 2 and
// n − 1 for H.
void FastBoundary::Snapshot(bool magnetic, int i, int j0, int j1)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, p = i * sx, nc = L.nc;
    const int64_t rows = j0 * sy;
    const size_t planeBytes = static_cast<size_t>((j1 - j0) * sy) * sizeof(float);
    const size_t rowBytes = static_cast<size_t>(nc) * sizeof(float);
    const int sh = magnetic ? 4 : 0; // the H slots follow the E ones
    const float* x0 = magnetic ? m_f.hy : m_f.ey;
    const float* y0 = magnetic ? m_f.hx : m_f.ex;
    const float* second = magnetic ? m_f.hz : m_f.ez;
    const int farX = magnetic ? L.nx - 2 : L.nx - 1, farY = magnetic ? L.ny - 2 : L.ny - 1;
    if (i <= 1) {
        std::memcpy(m_xNear + (sh + i) * m_xPlane + rows, x0 + p + rows, planeBytes);
        std::memcpy(m_xNear + (sh + 2 + i) * m_xPlane + rows, second + p + rows, planeBytes);
    }
    if (i == farX || i == farX + 1) {
        const int h = i - farX;
        std::memcpy(m_xFar + (sh + h) * m_xPlane + rows, x0 + p + rows, planeBytes);
        std::memcpy(m_xFar + (sh + 2 + h) * m_xPlane + rows, second + p + rows, planeBytes);
    }
    auto keepRows = [&](float* chunk, int64_t row) {
        std::memcpy(chunk + (sh + 0) * nc, y0 + p + row * sy, rowBytes);
        std::memcpy(chunk + (sh + 1) * nc, y0 + p + (row + 1) * sy, rowBytes);
        std::memcpy(chunk + (sh + 2) * nc, second + p + row * sy, rowBytes);
        std::memcpy(chunk + (sh + 3) * nc, second + p + (row + 1) * sy, rowBytes);
    };
    if (j0 == 0)
        keepRows(m_yNear + i * m_yChunk, 0);
    if (j1 == L.nb)
        keepRows(m_yFar + i * m_yChunk, farY);
}

ZFaceRows FastBoundary::ZRowsE(int i) const
{
    return {m_zNear + i * m_zChunk, m_zFar + i * m_zChunk};
}

ZFaceRows FastBoundary::ZRowsH(int i) const
{
    const int64_t h = 4 * int64_t{m_f.lat.nb};
    return {m_zNear + i * m_zChunk + h, m_zFar + i * m_zChunk + h};
}

// The two tangential components of a face, as runs of nodes. E: the face
// plane from the plane inside, each component only where it lies inside the
// box along its own direction; H: half a cell inside the face (index 0, or
// n − 1 at a far face) from the next node inward. x faces are whole planes
// (rows along k, one per j); the y and z faces are the nodes of plane i
// (y: one row along k; z: one node per j, at k = 0 or the top). x and z
// faces do only their rows j0 … j1 − 1; a y face is whole.
void FastBoundary::Face(bool magnetic, MurAxis axis, MurSide side, int i, int j0, int j1)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, nb = L.nb, nc = L.nc;
    const int nx = L.nx, ny = L.ny, nz = L.nz;
    const bool far = side == MurSide::Far;
    const int sh = magnetic ? 4 : 0; // the H slots follow the E ones
    // Snapshot slots (lower, higher plane kept): the boundary's and the inner one's.
    const int slotB = sh + (far ? 1 : 0), slotI = sh + (far ? 0 : 1);
    const float* m = m_f.mur;
    const float* c = m_f.courant;
    float* first = magnetic ? (axis == MurAxis::X ? m_f.hy : m_f.hx) : (axis == MurAxis::X ? m_f.ey : m_f.ex);
    float* second = magnetic ? (axis == MurAxis::Z ? m_f.hy : m_f.hz) : (axis == MurAxis::Z ? m_f.ey : m_f.ez);
    MurRun r[2];
    switch (axis) {
    case MurAxis::X: {
        const int64_t b = (magnetic ? (far ? nx - 1 : 0) : (far ? nx : 0)) * sx;
        const int64_t in = far ? b - sx : sx;
        const float* o = far ? m_xFar : m_xNear;
        for (int n = 0; n < 2; ++n) {
            float* f = n == 0 ? first : second;
            const int64_t slot = 2 * n;
            const int64_t rows = j0 * sy;
            r[n] = {f + b + rows, f + in + rows, o + (slotB + slot) * m_xPlane + rows,
                    o + (slotI + slot) * m_xPlane + rows, sy, sy, j1 - j0, nz + 1, m, c};
        }
        if (!magnetic) {
            r[0].rows = std::max(0, std::min(j1, ny) - j0); // ey below j = ny
            r[1].len = nz;                                  // ez below k = nz
        }
        break;
    }
    case MurAxis::Y: {
        const int64_t p = i * sx;
        const int64_t b = p + (magnetic ? (far ? ny - 1 : 0) : (far ? ny : 0)) * sy;
        const int64_t in = far ? b - sy : b + sy;
        const float* o = (far ? m_yFar : m_yNear) + i * m_yChunk;
        for (int n = 0; n < 2; ++n) {
            float* f = n == 0 ? first : second;
            const int64_t slot = 2 * n;
            r[n] = {f + b, f + in, o + (slotB + slot) * nc, o + (slotI + slot) * nc, 0, 0, 1, nz + 1, m, c};
        }
        if (!magnetic) {
            r[0].rows = i < nx ? 1 : 0; // ex below i = nx
            r[1].len = nz;
        }
        break;
    }
    case MurAxis::Z: {
        const int k = magnetic ? (far ? nz - 1 : 0) : (far ? nz : 0);
        const int64_t b = i * sx + j0 * sy + k;
        const int64_t in = far ? b - 1 : b + 1;
        const float* o = (far ? m_zFar : m_zNear) + i * m_zChunk + j0;
        for (int n = 0; n < 2; ++n) {
            float* f = n == 0 ? first : second;
            const int64_t slot = 2 * n;
            r[n] = {f + b, f + in, o + (slotB + slot) * nb, o + (slotI + slot) * nb, sy, 1, j1 - j0, 1, m + k, c + k};
        }
        if (!magnetic) {
            r[0].rows = i < nx ? j1 - j0 : 0;               // ex below i = nx
            r[1].rows = std::max(0, std::min(j1, ny) - j0); // ey below j = ny
        }
        break;
    }
    }
    m_kernels->applyMurRun(r[0], magnetic);
    m_kernels->applyMurRun(r[1], magnetic);
}

void FastBoundary::FacesYZ(bool magnetic, int i, int j0, int j1)
{
    if (j0 == 0)
        Face(magnetic, MurAxis::Y, MurSide::Near, i);
    if (j1 == m_f.lat.nb)
        Face(magnetic, MurAxis::Y, MurSide::Far, i);
    Face(magnetic, MurAxis::Z, MurSide::Near, i, j0, j1);
    Face(magnetic, MurAxis::Z, MurSide::Far, i, j0, j1);
}
