#pragma once
// How the fast path shares the node planes out among its slices: an even
// first split, and later splits from each slice's measured timing.
#include <vector>

// Each slice needs three planes: the x faces read the plane next to them.
constexpr int kMinPlanesPerSlice = 3;

struct SliceRange {
    int lo = 0, hi = -1; // node planes i = lo … hi
};

// Slice timing model: a slice starts `lag` seconds into a step and needs
// `cost` seconds per plane.
struct SliceTiming {
    double lag = 0;
    double cost = 0;
};

// Splits planes 0 … na − 1 into `count` ranges of at least three planes; the
// planes left over by the even split go to the inner slices first, since the
// outer two also carry the x faces.
std::vector<SliceRange> SplitPlanes(int na, int count);
// Ranges with the given plane counts, into `ranges` (resized to match).
void RangesFromSizes(const std::vector<int>& sizes, std::vector<SliceRange>& ranges);
// The plane counts (at least three each, `na` in all) that make the slowest
// slice finish earliest, into `sizes` (resized to match).
void BalancedSizes(int na, const std::vector<SliceTiming>& timing, std::vector<int>& sizes);
// When the slowest slice of `ranges` finishes.
double Makespan(const std::vector<SliceRange>& ranges, const std::vector<SliceTiming>& timing);
