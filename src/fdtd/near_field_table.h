#pragma once
// The ray tables of the near-field boundary (field accuracy "to the map's
// edge"): for every tangential face value of E and H, where the ray from the
// dipole through it crosses the plane next inward, as the node of the
// bilinear read there and its four weights.
//
// Behind the front that leaves the dipole at the start, the field in the box
// is quasi-static: each Cartesian component of H is homogeneous of degree −3
// about the dipole and each of the induced E of degree −2, so u(r) =
// λ^p·u(λ·r). With λ the ratio of the inner plane's distance from the dipole
// along the face normal to the face value's, the face value is λ^p times the
// inner plane's value where the ray crosses it. λ^p is folded into the
// weights: positive, summing to at most 1, so the boundary never amplifies.
//
// Two rules make the values independent of one another, so that the values
// may be set in any order, split any way over threads:
// - the read is clamped to the inner plane's interior (one node in from the
//   rim along the axis across which the component is a face value of the
//   neighbouring face), so no face value is ever read;
// - a value on an edge of the box belongs to the later face of the order
//   x, y, z (near before far), and is listed only there.
#include <cstdint>
#include <memory>
#include <vector>

class CAParam;

// The field-accuracy choice whose run uses this boundary ("to the map's
// edge"), and how many times the standard step count that run takes: the
// field the first-order boundary left before the switch needs the time to
// settle (measured on the default case: the edge ring's median 8.9° at 1×,
// 1.7° at 2×, 1.2° at 3×; 4× no better than 3×).
constexpr int32_t kFieldAccuracyToTheEdge = 1;
constexpr int32_t kNearFieldStepFactor = 3;

// One face value: its node, the lower corner of its read on the inner plane
// and the weights of the corners base, base + d2, base + d1, base + d1 + d2.
struct NearFieldEntry {
    int32_t target = 0;
    int32_t base = 0;
    float w[4] = {};
};
static_assert(sizeof(NearFieldEntry) == 24);

// The values of one component on one face: entries [begin, end), with the
// node offsets of the read's corners along the face's two tangential axes (0
// along an axis where the inner plane's interior is a single node).
struct NearFieldRun {
    int32_t component = 0; // 0 x, 1 y, 2 z
    int32_t d1 = 0, d2 = 0;
    int64_t begin = 0, end = 0;
};

struct NearFieldValues {
    std::vector<NearFieldRun> runs; // faces in the boundary's order
    std::vector<NearFieldEntry> entries;
};

struct NearFieldTable {
    // The first step that uses the ray boundary (Mur before it).
    int32_t start = 0;
    NearFieldValues e, h;

    int64_t Bytes() const;
};

// Whether step n uses the ray boundary: a boundary step (n > abcStart) of
// an accurate run from the table's start step on. The other boundary steps
// use first-order Mur.
inline bool NearFieldStep(const NearFieldTable* table, int abcStart, int n)
{
    return n > abcStart && table != nullptr && n >= table->start;
}

// The table of the case's grid and dipole, from step `start` on. Needs at
// least 3 cells along every axis (std::invalid_argument otherwise); throws
// std::bad_alloc.
std::shared_ptr<const NearFieldTable> BuildNearFieldTable(const CAParam& param, int start);

// What a run of the case needs beyond the grid store and the fast path's
// copy of the field: the ray tables of the near-field boundary (0 for a
// standard run).
int64_t RunTableBytes(const CAParam& param);
