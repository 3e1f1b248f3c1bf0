#pragma once
// The field updates of one node plane i of the fast path: the same
// single-precision operations, in the same order per component, as the
// reference kernels, written as k loops the compiler can vectorise.
#include "fdtd/fast_fields.h"

// Where an update first copies, row by row (j = 0 … ny), the values next to
// the z faces that the boundary needs from the start of the step; each of
// the four slots holds one value per row j, slots nb apart.
//   E: near (ex k = 0, ex 1, ey 0, ey 1), far (ex nz − 1, ex nz, ey nz − 1, ey nz);
//   H: near (hx 0, hx 1, hy 0, hy 1), far (hx nz − 2, hx nz − 1, hy nz − 2, hy nz − 1).
struct ZFaceRows {
    float* nearRows = nullptr; // null: no copy
    float* farRows = nullptr;
};

// E of plane i (reads H of planes i and i − 1, writes E of plane i only).
void FastUpdateEPlane(const FastFields& f, int i, ZFaceRows copy = {});
// H of plane i (reads E of planes i and i + 1, writes H of plane i only).
void FastUpdateHPlane(const FastFields& f, int i, ZFaceRows copy = {});
