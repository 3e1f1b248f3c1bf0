#pragma once
// The field updates of one node plane i of the fast path: the same
// single-precision operations, in the same order per component, as the
// reference kernels, written as k loops the compiler can vectorise.
#include "fdtd/fast_fields.h"

// E of plane i (reads H of planes i and i − 1, writes E of plane i only).
void FastUpdateEPlane(const FastFields& f, int i);
// H of plane i (reads E of planes i and i + 1, writes H of plane i only).
void FastUpdateHPlane(const FastFields& f, int i);
