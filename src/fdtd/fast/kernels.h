#pragma once
// The field updates of one node plane i of the fast path and the rows of its
// boundary: the same single-precision operations, in the same order per
// component, as the reference kernels, written as k loops the compiler can
// vectorise. They are built once for any x86-64 (or other) processor and,
// on x86-64, again for AVX2 and AVX-512; a run picks one set when it starts.
#include <cstdint>
#include <vector>

#include "fdtd/fast/fields.h"

// Where an update first copies, row by row (j = 0 … ny), the values next to
// the z faces that the boundary needs from the start of the step; each of
// the four slots holds one value per row j, slots nb apart.
//   E: near (ex k = 0, ex 1, ey 0, ey 1), far (ex nz − 1, ex nz, ey nz − 1, ey nz);
//   H: near (hx 0, hx 1, hy 0, hy 1), far (hx nz − 2, hx nz − 1, hy nz − 2, hy nz − 1).
struct ZFaceRows {
    float* nearRows = nullptr; // null: no copy
    float* farRows = nullptr;
};

// One run of boundary nodes of one component: `rows` rows of `len` nodes
// each, rows `step` apart in the field and `histStep` apart in the snapshot;
// the coefficients of node k of a row are m[k] (and c[k]).
struct MurRun {
    float* b = nullptr;          // the boundary nodes
    const float* in = nullptr;   // the nodes next to them inward
    const float* oldB = nullptr; // snapshot of b
    const float* oldI = nullptr; // snapshot of in
    int64_t step = 0, histStep = 0;
    int rows = 0, len = 0;
    const float* m = nullptr;
    const float* c = nullptr;
};

struct FastKernelSet {
    const char* name; // "portable", "avx2", "avx512"
    // E of rows j0 … j1 − 1 (0 ≤ j0 < j1 ≤ ny + 1) of plane i (reads H of
    // planes i and i − 1, rows j and j − 1; writes E of those rows only).
    void (*updateEPlane)(const FastFields& f, int i, int j0, int j1, ZFaceRows copy);
    // H of rows j0 … j1 − 1 of plane i (reads E of planes i and i + 1, rows
    // j and j + 1; writes H of those rows only).
    void (*updateHPlane)(const FastFields& f, int i, int j0, int j1, ZFaceRows copy);
    // One run of boundary nodes: Mur for E, the blended correction for H.
    void (*applyMurRun)(const MurRun& run, bool magnetic);
};

enum class FastKernelVariant { Portable, Avx2, Avx512 };

// The set of a variant, or null when this build lacks it or the processor
// (and system) do not offer its instructions.
const FastKernelSet* FastKernels(FastKernelVariant variant);
// The variant a run uses on this processor: the fastest one it offers.
FastKernelVariant PreferredFastKernels();
// Every variant this build has and this processor offers, portable first.
std::vector<FastKernelVariant> AvailableFastKernels();
