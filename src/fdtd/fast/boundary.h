#pragma once
// The absorbing boundary of the fast path, split by node plane i.
//
// The snapshot of the values at the start of the step is taken plane by plane
// just before the update of that plane (E planes in the E pass, H planes in
// the H pass; the z-face values row by row within the update): nothing writes
// a plane of a field before its own update in a step, so the copy equals the
// one taken at the top of the step.
//
// The six faces are applied as in the reference: x = 0, x = nx, y = 0,
// y = ny, z = 0, z = nz. The y and z faces at node plane i read and write
// only nodes of that plane, and later faces only read values set by earlier
// faces at the same i; so doing the faces y, z plane by plane (in face order
// within the plane) gives the reference's results, provided the x faces,
// which read the plane next to them, run first on the planes they touch:
// E: x = 0 reads plane 1 and writes plane 0, x = nx reads nx − 1 and writes nx;
// H: x = 0 reads plane 1 and writes plane 0, x = nx reads nx − 2 and writes
// nx − 1. Their old values come from the snapshot.
//
// A plane may also be taken in row ranges j0 … j1 − 1 (blocks split the
// planes along y): each face value then comes with the range holding its
// row, in the same face order, and the y faces with the first range (rows
// 0 … 2 at least) and the last (rows ny − 2 … ny at least), which hold both
// rows they touch. A y or z face reads only its own row and the next one
// inward, and an x face only the same row of the plane inside, so the order
// between ranges is free; within a range the faces run in face order.
//
// The snapshot lives in the grid store's six face buffers, reused with a
// layout of their own (whole buffers are far larger than the four components
// each face needs); chunks per plane start on their own cache lines.
#include "fdtd/fast/fields.h"
#include "fdtd/fast/kernels.h"
#include "fdtd/mur.h"

class CAData;

class FastBoundary {
public:
    // Needs nx >= 4, ny >= 2, nz >= 2. The face rows run on `kernels`.
    FastBoundary(const FastFields& fields, CAData& data, const FastKernelSet& kernels);
    void SetKernels(const FastKernelSet& kernels) { m_kernels = &kernels; }

    // Copies the start-of-step values of plane i that the E (or H) boundary
    // reads at the x and y faces; those at the z faces are copied row by row
    // by the plane's update, into ZRowsE(i) (or ZRowsH(i)).
    void SnapshotE(int i, int j0, int j1) { Snapshot(false, i, j0, j1); }
    void SnapshotH(int i, int j0, int j1) { Snapshot(true, i, j0, j1); }
    ZFaceRows ZRowsE(int i) const;
    ZFaceRows ZRowsH(int i) const;

    // One face of the E (or, `magnetic`, the H) boundary: an x face's rows
    // j0 … j1 − 1, a y face at node plane i, a z face's rows at plane i. The
    // x face at x = 0 runs after planes 0 and 1 are updated, the one at
    // x = nx after planes nx − 1, nx (H: nx − 2, nx − 1); the y and z faces of
    // plane i after the x faces that touch it.
    void Face(bool magnetic, MurAxis axis, MurSide side, int i, int j0, int j1);
    void Face(bool magnetic, MurAxis axis, MurSide side, int i = 0) { Face(magnetic, axis, side, i, 0, m_f.lat.nb); }
    // The faces y and z of rows j0 … j1 − 1 of plane i, in the boundary's
    // face order: a y face when the range holds its rows.
    void FacesYZ(bool magnetic, int i, int j0, int j1);

private:
    void Snapshot(bool magnetic, int i, int j0, int j1);

    const FastFields& m_f;
    const FastKernelSet* m_kernels;
    AlignedFloats m_own; // only when the store's buffers are too small
    // x faces: four whole planes for E and four for H each.
    float* m_xNear = nullptr;
    float* m_xFar = nullptr;
    int64_t m_xPlane = 0;
    // y and z faces: one chunk per node plane i, E part then H part.
    float* m_yNear = nullptr;
    float* m_yFar = nullptr;
    int64_t m_yChunk = 0;
    float* m_zNear = nullptr;
    float* m_zFar = nullptr;
    int64_t m_zChunk = 0;
};
