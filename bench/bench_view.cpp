// Recompute of the search on the default case (201 x 201 x 101 cells),
// laid out as the view is at 96 dpi and with no view window: the field-line
// families of the three planes and one chosen-point search in the x-y map,
// timed on one processor, with the heap allocations made per Recompute.
//
//   bench_view [--steps N] [--repeat N]
//
// The field is computed once first with the fast kernels on every usable
// processor; --steps shortens that run (the field then has another shape);
// --repeat sets how many Recomputes are timed (default 200).
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "geometry/screen_layout.h"
#include "platform/notify.h"
#include "platform/user_message.h"
#include "search/search_simulation.h"

// Every heap allocation of the process is counted, so that the bench can
// tell how many a Recompute makes.
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

int ParseCount(const char* s)
{
    int v = 0;
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v);
    return r.ec == std::errc() && r.ptr == end && v > 0 ? v : -1;
}

int CountShown(const CSearchSimulation& search, int plane)
{
    int n = 0;
    for (int slot = 0; slot < kPathSlots; ++slot)
        n += search.Path(plane, slot).shown;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    int steps = 0;
    int repeat = 200;
    for (int a = 1; a < argc; ++a) {
        if ((std::strcmp(argv[a], "--steps") == 0 || std::strcmp(argv[a], "--repeat") == 0) &&
            a + 1 < argc) {
            int& target = argv[a][2] == 's' ? steps : repeat;
            target = ParseCount(argv[++a]);
            if (target < 0) {
                std::fprintf(stderr, "bench_view: %s needs a positive count\n", argv[a - 1]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: bench_view [--steps N] [--repeat N]\n");
            return 2;
        }
    }

    CAParam param;
    bench::PrintMessages messages;
    if (!Validate(param, messages))
        return 1;
    CAData data;
    double runSeconds = 0;
    if (const int failed = bench::ComputeCase(param, data, steps, "bench_view", &runSeconds))
        return failed;
    std::printf("field: %d x %d x %d cells, %d steps in %.1f s\n", param.m_xCells, param.m_yCells,
                param.m_zCells, param.m_stepCount, runSeconds);

    // From here on one processor: the view runs on the user-interface thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &mask)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }

    const ScreenLayout screen = ScreenLayoutOf(param);
    CSearchSimulation search;
    search.ComputeLayout(screen.clientRect, screen.par, screen.layoutCase);
    const SearchInputs in{param, data, screen.par};
    // A start point up and right of the source in the x-y map.
    const MapFrame& xy = search.m_layout[kPlaneXY].map;
    search.m_startSet = true;
    search.m_startPoint = Point{xy.source.x + 150, xy.source.y - 90};

    if (!search.Recompute(in)) { // warm-up
        std::fprintf(stderr, "%s\n", kNoValidData);
        return 3;
    }
    std::vector<double> ms;
    ms.reserve(repeat);
    long allocations = 0;
    for (int r = 0; r < repeat; ++r) {
        const long before = g_allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        search.Recompute(in);
        const auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations.load() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::printf("paths shown: x-y %d, x-z %d, y-z %d; chosen path %s, %d distance values\n",
                CountShown(search, kPlaneXY), CountShown(search, kPlaneXZ), CountShown(search, kPlaneYZ),
                search.m_chosenPath.shown ? "shown" : "hidden", search.m_distanceCurve.count);
    std::printf("Search Recompute on one processor, %d runs: min %.3f ms, median %.3f ms, mean %.3f ms, "
                "max %.3f ms\n",
                repeat, ms.front(), ms[ms.size() / 2], sum / repeat, ms.back());
    std::printf("heap allocations per Recompute: %.1f\n", double(allocations) / repeat);
    return 0;
}
