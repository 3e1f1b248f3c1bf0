/*
 * Divides node planes into contiguous slices and predicts finish times as lag plus planes times
 * cost. SplitPlanes needs no timing; BalancedSizes turns timing into plane counts, which
 * RangesFromSizes makes into inclusive ranges that Makespan can rate.
 */
#include "fdtd/fast/slice_balance.h"

#include <algorithm>

namespace {
double Finish(const SliceTiming& t, int planes)
{
    return t.lag + planes * t.cost;
}
} // namespace

std::vector<SliceRange> SplitPlanes(int na, int count)
{
    count = std::clamp(count, 1, std::max(1, na / kMinPlanesPerSlice));
    std::vector<int> sizes(static_cast<size_t>(count), na / count);
    int extra = na % count;
    for (int s = 1; s + 1 < count && extra > 0; ++s, --extra)
        ++sizes[static_cast<size_t>(s)];
    // At most one plane is left by now, and slice 0 takes it: 15 planes in 4 slices become 4, 4,
    // 4, 3.
    for (int s = 0; extra > 0; s = count - 1 - s, --extra)
        ++sizes[static_cast<size_t>(s)];
    std::vector<SliceRange> ranges(static_cast<size_t>(count));
    int lo = 0;
    for (int s = 0; s < count; ++s) {
        ranges[static_cast<size_t>(s)].lo = lo;
        lo += sizes[static_cast<size_t>(s)];
        ranges[static_cast<size_t>(s)].hi = lo - 1;
    }
    return ranges;
}

void RangesFromSizes(const std::vector<int>& sizes, std::vector<SliceRange>& ranges)
{
    ranges.resize(sizes.size());
    int lo = 0;
    for (size_t s = 0; s < sizes.size(); ++s) {
        ranges[s].lo = lo;
        lo += sizes[s];
        ranges[s].hi = lo - 1;
    }
}


void BalancedSizes(int na, const std::vector<SliceTiming>& timing, std::vector<int>& sizes)
{
    const size_t count = timing.size();
    sizes.assign(count, kMinPlanesPerSlice);
    // Each spare plane goes to the slice that would finish earliest with it, the lower index on a
    // tie. With no lag, costs 1 and 2 and 9 planes, sizes 3, 3 grow to 6, 3. Fewer than three
    // planes per slice would leave the sizes adding up to more than na.
    for (int left = na - kMinPlanesPerSlice * static_cast<int>(count); left > 0; --left) {
        size_t best = 0;
        double bestTime = 0;
        for (size_t s = 0; s < count; ++s) {
            const double t = Finish(timing[s], sizes[s] + 1);
            if (s == 0 || t < bestTime) {
                best = s;
                bestTime = t;
            }
        }
        ++sizes[best];
    }
}

double Makespan(const std::vector<SliceRange>& ranges, const std::vector<SliceTiming>& timing)
{
    double worst = 0;
    for (size_t s = 0; s < ranges.size(); ++s)
        worst = std::max(worst, Finish(timing[s], ranges[s].hi - ranges[s].lo + 1));
    return worst;
}
