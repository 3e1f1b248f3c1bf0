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
    void SnapshotE(int i);
    void SnapshotH(int i);
    ZFaceRows ZRowsE(int i) const;
    ZFaceRows ZRowsH(int i) const;

    // One face of the E (or, `magnetic`, the H) boundary: an x face whole,
    // a y or z face at node plane i. The x face at x = 0 runs after planes 0
    // and 1 are updated, the one at x = nx after planes nx − 1, nx (H: nx − 2,
    // nx − 1); the y and z faces of plane i after the x faces that touch it.
    void Face(bool magnetic, MurAxis axis, MurSide side, int i = 0);
    // The y and z faces of plane i, in the boundary's face order.
    void FacesYZ(bool magnetic, int i);

private:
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
