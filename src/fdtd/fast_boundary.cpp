/*
 * Keeps the old values of the two planes nearest each of the six faces, then rebuilds the face
 * cells from them and from the freshly updated neighbours inside. For each plane the order is
 * snapshot, field update, face formulas: once the update has run, the old values exist only in the
 * slots. The x and y slots are filled here, while the z slots are handed out as pointers for the
 * plane update to fill row by row. Snapshots and face formulas share six buffers, borrowed from
 * the run's data or allocated, in which E and H have separate slots. The x faces and the per-plane
 * y and z faces overlap along edges, so the order of those calls decides the edge values.
 */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic") // see fast_kernels.cpp
#endif
#include "fdtd/fast_boundary.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "fdtd/adata.h"

// Slots of a snapshot block: for each face four E rows or planes, then four
// H ones, each pair as (lower index, higher index) of the two planes kept:
//   near faces: lower = the face itself (B), higher = the plane inside (I);
//   far faces, E: lower = n − 1 (I), higher = n (B);
//   far faces, H: lower = n − 2 (I), higher = n − 1 (B).
// x and y faces keep (ey, ez) resp. (ex, ez) for E and (hy, hz) resp.
// (hx, hz) for H; z faces keep (ex, ey) and (hx, hy).
namespace {
using Out = float* __restrict;
using In = const float* __restrict;

constexpr int kSlots = 8;

int64_t RoundUp16(int64_t n)
{
    // Sixteen floats are 64 bytes, so on an aligned base each rounded block begins on a 64-byte
    // boundary and neighbouring planes' chunks share no such line. A length of 17 becomes 32,
    // while 16 stays 16.
    return (n + 15) / 16 * 16;
}

float* Align64(float* p)
{
    // Moves up by at most 63 bytes: address 1004 becomes 1024, 1024 stays. The caller must have
    // that much room to spare.
    auto v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<float*>((v + 63) / 64 * 64);
}

int64_t Capacity(const FaceHistory& face)
{
    // Counted in floats, six to an element, and widened before multiplying so that large grids do
    // not overflow int.
    return int64_t{face.len0} * face.len1 * face.len2 * 6;
}

// First-order Mur for the tangential E: (new(I) − old(B))·m + old(I).
inline void MurRow(Out b, In inner, In oldB, In oldI, In m, int n)
{
    // With inner 2, oldB 1, m 0.5 and oldI 3 the face becomes 3.5. The rows are declared restrict,
    // so the output must not overlap any input.
    for (int k = 0; k < n; ++k)
        b[k] = (inner[k] - oldB[k]) * m[k] + oldI[k];
}

// The H correction: (((new(I) − old(B))·m + old(I))·c + new(B)) / (c + 1).
inline void MurBlendRow(Out b, In inner, In oldB, In oldI, In m, In c, int n)
{
    // A weighted mean of the Mur value (weight c) and the value the update left in b (weight 1):
    // Mur 3.5, c 1 and b 1.5 give 2.5. Since b is also an input, a second call on the same row
    // changes the result again.
    for (int k = 0; k < n; ++k)
        b[k] = (((inner[k] - oldB[k]) * m[k] + oldI[k]) * c[k] + b[k]) / (c[k] + 1.0f);
}

// One cell at a time for the z faces, whose cells lie a whole row apart in memory. The operations
// keep the order of MurBlendRow, so both round alike.
inline float MurBlend(float inner, float oldB, float oldI, float m, float c, float b)
{
    return (((inner - oldB) * m + oldI) * c + b) / (c + 1.0f);
}
} // namespace

FastBoundary::FastBoundary(const FastFields& fields, CAData& data) : m_f(fields)
{
    const FastLattice& L = m_f.lat;
    // At nx = 4 the H pairs of the two x faces are planes 0, 1 and 2, 3; a smaller nx would make
    // them overlap. With ny or nz below 2, the indices ny − 2 and nz − 2 would be negative.
    if (L.nx < 4 || L.ny < 2 || L.nz < 2)
        throw std::invalid_argument("grid too small for the fast path");
    m_xPlane = RoundUp16(L.sx);
    m_yChunk = RoundUp16(kSlots * int64_t{L.nc});
    m_zChunk = RoundUp16(kSlots * int64_t{L.nb});
    // The extra 16 floats cover what Align64 may skip at the start of a borrowed buffer.
    const int64_t xNeed = kSlots * m_xPlane + 16;
    const int64_t yNeed = L.na * m_yChunk + 16;
    const int64_t zNeed = L.na * m_zChunk + 16;

    auto fits = [](const FaceHistory& face, int64_t need) {
        return face.data != nullptr && Capacity(face) >= need;
    };
    // All six buffers are borrowed or none is. Borrowed memory still belongs to data, which must
    // keep it in place while this object is used, and its previous contents are overwritten by the
    // snapshots.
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
        // One block, cut into the six regions in the order of the pointers below. It has no spare
        // floats, because its start is used without Align64.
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

// Must run before plane i is updated and before any face formula writes to it. A call fills only
// the slots of plane i.
void FastBoundary::SnapshotE(int i)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, p = i * sx;
    const int nx = L.nx, ny = L.ny;
    const size_t planeBytes = static_cast<size_t>(sx) * sizeof(float);
    const size_t rowBytes = static_cast<size_t>(L.nc) * sizeof(float);
    // Whole planes are copied, padding included, so the offset j·sy finds row j both in the slot
    // and in the field. Plane 1 goes to slots 1 and 3.
    if (i <= 1) {
        std::memcpy(m_xNear + (0 + i) * m_xPlane, m_f.ey + p, planeBytes);
        std::memcpy(m_xNear + (2 + i) * m_xPlane, m_f.ez + p, planeBytes);
    }
    if (i >= nx - 1) {
        // Plane nx − 1 gives h = 0 and plane nx gives h = 1, so the face itself is in the higher
        // slot.
        const int h = i - (nx - 1);
        std::memcpy(m_xFar + (0 + h) * m_xPlane, m_f.ey + p, planeBytes);
        std::memcpy(m_xFar + (2 + h) * m_xPlane, m_f.ez + p, planeBytes);
    }
    float* yn = m_yNear + i * m_yChunk;
    float* yf = m_yFar + i * m_yChunk;
    const int64_t nc = L.nc;
    std::memcpy(yn + 0 * nc, m_f.ex + p, rowBytes);
    std::memcpy(yn + 1 * nc, m_f.ex + p + sy, rowBytes);
    std::memcpy(yn + 2 * nc, m_f.ez + p, rowBytes);
    std::memcpy(yn + 3 * nc, m_f.ez + p + sy, rowBytes);
    std::memcpy(yf + 0 * nc, m_f.ex + p + (ny - 1) * sy, rowBytes);
    std::memcpy(yf + 1 * nc, m_f.ex + p + ny * sy, rowBytes);
    std::memcpy(yf + 2 * nc, m_f.ez + p + (ny - 1) * sy, rowBytes);
    std::memcpy(yf + 3 * nc, m_f.ez + p + ny * sy, rowBytes);
}

// The H counterpart, to run before the H update of plane i. It uses slots 4 to 7, leaving the E
// values of the same planes intact.
void FastBoundary::SnapshotH(int i)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, p = i * sx;
    const int nx = L.nx, ny = L.ny;
    const size_t planeBytes = static_cast<size_t>(sx) * sizeof(float);
    const size_t rowBytes = static_cast<size_t>(L.nc) * sizeof(float);
    if (i <= 1) {
        std::memcpy(m_xNear + (4 + i) * m_xPlane, m_f.hy + p, planeBytes);
        std::memcpy(m_xNear + (6 + i) * m_xPlane, m_f.hz + p, planeBytes);
    }
    // Plane nx must be excluded: it would give h = 2, putting hy into the hz slot 6 and hz into
    // slot 8, past the eight slots.
    if (i == nx - 2 || i == nx - 1) {
        const int h = i - (nx - 2);
        std::memcpy(m_xFar + (4 + h) * m_xPlane, m_f.hy + p, planeBytes);
        std::memcpy(m_xFar + (6 + h) * m_xPlane, m_f.hz + p, planeBytes);
    }
    float* yn = m_yNear + i * m_yChunk;
    float* yf = m_yFar + i * m_yChunk;
    const int64_t nc = L.nc;
    std::memcpy(yn + 4 * nc, m_f.hx + p, rowBytes);
    std::memcpy(yn + 5 * nc, m_f.hx + p + sy, rowBytes);
    std::memcpy(yn + 6 * nc, m_f.hz + p, rowBytes);
    std::memcpy(yn + 7 * nc, m_f.hz + p + sy, rowBytes);
    std::memcpy(yf + 4 * nc, m_f.hx + p + (ny - 2) * sy, rowBytes);
    std::memcpy(yf + 5 * nc, m_f.hx + p + (ny - 1) * sy, rowBytes);
    std::memcpy(yf + 6 * nc, m_f.hz + p + (ny - 2) * sy, rowBytes);
    std::memcpy(yf + 7 * nc, m_f.hz + p + (ny - 1) * sy, rowBytes);
}

// The E update of plane i fills these rows, copying each row before overwriting it, so FacesEyz(i)
// depends on that update having been given them.
ZFaceRows FastBoundary::ZRowsE(int i) const
{
    return {m_zNear + i * m_zChunk, m_zFar + i * m_zChunk};
}

ZFaceRows FastBoundary::ZRowsH(int i) const
{
    // Skips the four E slots, each nb long: with nb = 10 the H rows begin at float 40.
    const int64_t h = 4 * int64_t{m_f.lat.nb};
    return {m_zNear + i * m_zChunk + h, m_zFar + i * m_zChunk + h};
}

// Needs the updated plane 1, and must precede FacesEyz(0), which reads ez of row 1 on this face to
// set row 0.
void FastBoundary::FaceEx0()
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy;
    const float* o = m_xNear;
    const int64_t s = m_xPlane;
    for (int j = 0; j <= L.ny; ++j) {
        const int64_t b = j * sy;
        // ey has no row ny, and ez below has no level nz, hence the shorter ranges.
        if (j < L.ny)
            MurRow(m_f.ey + b, m_f.ey + sx + b, o + 0 * s + b, o + 1 * s + b, m_f.mur, L.nz + 1);
        MurRow(m_f.ez + b, m_f.ez + sx + b, o + 2 * s + b, o + 3 * s + b, m_f.mur, L.nz);
    }
}

// Needs the updated plane nx − 1 and must precede FacesEyz(nx), for the same reason as at x = 0.
void FastBoundary::FaceExN()
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy;
    const int64_t face = L.nx * sx, inner = (L.nx - 1) * sx;
    const float* o = m_xFar;
    const int64_t s = m_xPlane;
    for (int j = 0; j <= L.ny; ++j) {
        const int64_t b = j * sy;
        if (j < L.ny)
            MurRow(m_f.ey + face + b, m_f.ey + inner + b, o + 1 * s + b, o + 0 * s + b, m_f.mur, L.nz + 1);
        MurRow(m_f.ez + face + b, m_f.ez + inner + b, o + 3 * s + b, o + 2 * s + b, m_f.mur, L.nz);
    }
}

// Works within plane i alone, so it needs only that plane updated, plus the x face formula when i
// is 0 or nx.
void FastBoundary::FacesEyz(int i)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, p = i * sx, nc = L.nc, nb = L.nb;
    const int ny = L.ny, nz = L.nz;
    // ex has no cells on plane nx; its slots there are filled but not read.
    const bool hasEx = i < L.nx;
    const float* yn = m_yNear + i * m_yChunk;
    const float* yf = m_yFar + i * m_yChunk;
    float* ex = m_f.ex;
    float* ey = m_f.ey;
    float* ez = m_f.ez;
    const float* mur = m_f.mur;
    // y = 0: (i, 0, k) from (i, 1, k).
    if (hasEx)
        MurRow(ex + p, ex + p + sy, yn + 0 * nc, yn + 1 * nc, mur, nz + 1);
    MurRow(ez + p, ez + p + sy, yn + 2 * nc, yn + 3 * nc, mur, nz);
    // y = ny: (i, ny, k) from (i, ny − 1, k).
    const int64_t face = p + ny * sy, inner = p + (ny - 1) * sy;
    if (hasEx)
        MurRow(ex + face, ex + inner, yf + 1 * nc, yf + 0 * nc, mur, nz + 1);
    MurRow(ez + face, ez + inner, yf + 3 * nc, yf + 2 * nc, mur, nz);
    // z = 0 with the level 0 coefficient: (i, j, 0) from (i, j, 1).
    const float* zn = m_zNear + i * m_zChunk;
    const float m0 = mur[0];
    // Follows the y faces on purpose: ex(i, 0, 0) is first set by the y row, then replaced from
    // ex(i, 0, 1), which that row has just written.
    for (int j = 0; j <= ny; ++j) {
        const int64_t b = p + j * sy;
        if (hasEx)
            ex[b] = (ex[b + 1] - zn[0 * nb + j]) * m0 + zn[1 * nb + j];
        if (j < ny)
            ey[b] = (ey[b + 1] - zn[2 * nb + j]) * m0 + zn[3 * nb + j];
    }
    // z = nz with the level nz coefficient: (i, j, nz) from (i, j, nz − 1).
    const float* zf = m_zFar + i * m_zChunk;
    const float mN = mur[nz];
    for (int j = 0; j <= ny; ++j) {
        const int64_t b = p + j * sy + nz;
        if (hasEx)
            ex[b] = (ex[b - 1] - zf[1 * nb + j]) * mN + zf[0 * nb + j];
        if (j < ny)
            ey[b] = (ey[b - 1] - zf[3 * nb + j]) * mN + zf[2 * nb + j];
    }
}

// Needs planes 0 and 1 updated: plane 0 supplies the value being blended, plane 1 the inner
// neighbour.
void FastBoundary::FaceHx0()
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy;
    const float* o = m_xNear;
    const int64_t s = m_xPlane;
    for (int j = 0; j <= L.ny; ++j) {
        const int64_t b = j * sy;
        MurBlendRow(m_f.hy + b, m_f.hy + sx + b, o + 4 * s + b, o + 5 * s + b, m_f.mur, m_f.courant, L.nz + 1);
        MurBlendRow(m_f.hz + b, m_f.hz + sx + b, o + 6 * s + b, o + 7 * s + b, m_f.mur, m_f.courant, L.nz + 1);
    }
}

void FastBoundary::FaceHxN()
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy;
    // The outermost hy and hz lie on plane nx − 1, so this face is one plane further in than the E
    // face.
    const int64_t face = (L.nx - 1) * sx, inner = (L.nx - 2) * sx;
    const float* o = m_xFar;
    const int64_t s = m_xPlane;
    for (int j = 0; j <= L.ny; ++j) {
        const int64_t b = j * sy;
        MurBlendRow(m_f.hy + face + b, m_f.hy + inner + b, o + 5 * s + b, o + 4 * s + b, m_f.mur, m_f.courant,
                    L.nz + 1);
        MurBlendRow(m_f.hz + face + b, m_f.hz + inner + b, o + 7 * s + b, o + 6 * s + b, m_f.mur, m_f.courant,
                    L.nz + 1);
    }
}

// Edge cells are blended again here from their current value, and hy at the z faces of plane 1 is
// an input of FaceHx0. Moving this call before or after the x faces therefore changes cells near
// the edges.
void FastBoundary::FacesHyz(int i)
{
    const FastLattice& L = m_f.lat;
    const int64_t sx = L.sx, sy = L.sy, p = i * sx, nc = L.nc, nb = L.nb;
    const int ny = L.ny, nz = L.nz;
    const float* yn = m_yNear + i * m_yChunk;
    const float* yf = m_yFar + i * m_yChunk;
    float* hx = m_f.hx;
    float* hy = m_f.hy;
    float* hz = m_f.hz;
    const float* mur = m_f.mur;
    const float* cou = m_f.courant;
    // y = 0: (i, 0, k) from (i, 1, k).
    MurBlendRow(hx + p, hx + p + sy, yn + 4 * nc, yn + 5 * nc, mur, cou, nz + 1);
    MurBlendRow(hz + p, hz + p + sy, yn + 6 * nc, yn + 7 * nc, mur, cou, nz + 1);
    // y = ny: (i, ny − 1, k) from (i, ny − 2, k).
    const int64_t face = p + (ny - 1) * sy, inner = p + (ny - 2) * sy;
    // With ny = 2 the inner row is row 0, which the y = 0 blend above has just changed, so the two
    // faces cannot be swapped.
    MurBlendRow(hx + face, hx + inner, yf + 5 * nc, yf + 4 * nc, mur, cou, nz + 1);
    MurBlendRow(hz + face, hz + inner, yf + 7 * nc, yf + 6 * nc, mur, cou, nz + 1);
    // z = 0 with level 0: (i, j, 0) from (i, j, 1).
    const float* zn = m_zNear + i * m_zChunk;
    const float m0 = mur[0], c0 = cou[0];
    for (int j = 0; j <= ny; ++j) {
        const int64_t b = p + j * sy;
        hx[b] = MurBlend(hx[b + 1], zn[4 * nb + j], zn[5 * nb + j], m0, c0, hx[b]);
        hy[b] = MurBlend(hy[b + 1], zn[6 * nb + j], zn[7 * nb + j], m0, c0, hy[b]);
    }
    // z = nz with level nz − 1: (i, j, nz − 1) from (i, j, nz − 2).
    const float* zf = m_zFar + i * m_zChunk;
    const float mN = mur[nz - 1], cN = cou[nz - 1];
    // With nz = 2 the inner cell is level 0, already blended by the loop above, so this loop has
    // to come second.
    for (int j = 0; j <= ny; ++j) {
        const int64_t b = p + j * sy + nz - 1;
        hx[b] = MurBlend(hx[b - 1], zf[5 * nb + j], zf[4 * nb + j], mN, cN, hx[b]);
        hy[b] = MurBlend(hy[b - 1], zf[7 * nb + j], zf[6 * nb + j], mN, cN, hy[b]);
    }
}
