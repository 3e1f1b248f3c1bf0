// Field accuracy against computing time on the default case (201 × 201 ×
// 101 cells): the angle error of H against the static dipole field by ring
// in the search plane (analysis/field_accuracy.h) and the stepping time, for
// the two field-accuracy choices side by side in one invocation, on the
// engine's fast path as a run takes it:
// - standard: first-order Mur throughout, the set-up's step count;
// - to the map's edge: three times the steps, Mur until the front from the
//   source's start has crossed the box, the near-field boundary after it;
// - with --margins also the case run on a larger grid (m cells outwards in
//   x and y, mz more soil below and air above, the dipole at the same place
//   relative to the snow), the case's region cut out afterwards.
// The accuracy figures are exact to the bit at any thread count; the times
// are of the stepping (set-up apart, with the ray tables' building for the
// accurate choice) and move with the machine's load, so the choices are
// compared as ratios within one invocation, each the best of --repeat runs
// taken in turn.
//
//   bench_accuracy [--threads N[,N…]] [--repeat N] [--margins] [--profile]
//
// --threads runs the choices at each thread count (0, the default: every
// usable processor); --profile adds the median by cell column of the edge
// ring.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/field_accuracy.h"
#include "bench_support.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field_table.h"
#include "fdtd/store/adata.h"
#include "platform/threads.h"

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    double v = 0;
    f >> v;
    return v;
}

// The default case enlarged by m cells outwards in x and y and mz cells
// below (soil) and above (air); the dipole and the search plane keep their
// places relative to the snow. Validated; false when validation refuses it.
bool Enlarged(const CAParam& base, int m, int mz, CAParam& out)
{
    out = base;
    out.m_xCells = base.m_xCells + 2 * m;
    out.m_yCells = out.m_xCells;
    out.m_zCells = base.m_zCells + 2 * mz;
    out.m_layers[kSoil].m_depth = base.m_layers[kSoil].m_depth + mz * base.m_cellSizeCm;
    // Validation bounds the height by the width (z ≤ x/2 + 1), which a
    // margin below and above can break: validate as the widest grid, then
    // set the width back (only y and the dipole's column follow from it).
    const int x = out.m_xCells;
    out.m_xCells = 401;
    bench::PrintMessages messages;
    if (!Validate(out, messages))
        return false;
    out.m_xCells = out.m_yCells = x;
    out.m_dipoleX = out.m_dipoleY = x / 2;
    return true;
}

struct Timing {
    double setup = 0; // the set-up, the ray tables included
    double run = 0;   // the stepping
};

// Sets up and runs `p` into `d` on the engine's fast path on at most
// `threads` threads (0: every usable processor), with `steps` steps (0: the
// set-up's count).
bool RunEngine(CAParam& p, CAData& d, int threads, int steps, Timing& t)
{
    bench::PrintMessages messages;
    bench::NoNotify notify;
    CFDTD engine;
    bench::WireEngine(engine, p, d, notify, messages);
    engine.m_threadLimit = threads;
    const auto s0 = Clock::now();
    if (!engine.Setup())
        return false;
    t.setup = Since(s0);
    if (steps > 0)
        p.m_stepCount = steps;
    const auto t0 = Clock::now();
    if (!engine.Run() || engine.m_step != p.m_stepCount)
        return false;
    t.run = Since(t0);
    d.m_valid = true;
    return true;
}

struct Row {
    std::string name;
    std::string grid;
    int steps = 0;
    int nearStart = 0; // 0: Mur throughout
    Timing time;
    double tableMB = 0;
    std::vector<RingAccuracy> rings;
};

void PrintHeader()
{
    std::printf("%-26s %-12s %5s %6s %8s %6s %7s %7s |", "choice", "grid", "steps", "switch", "seconds", "ratio",
                "set-up", "tableMB");
    for (const AccuracyRing& r : kAccuracyRings)
        std::printf(" %3d-%-3d", r.inner, r.outer);
    std::printf("  (median, p90 in degrees)\n");
}

void PrintRow(const Row& r, double standardSeconds)
{
    std::printf("%-26s %-12s %5d %6d %8.2f %6.2f %7.3f %7.1f |", r.name.c_str(), r.grid.c_str(), r.steps,
                r.nearStart, r.time.run, standardSeconds > 0 ? r.time.run / standardSeconds : 0.0, r.time.setup,
                r.tableMB);
    for (const RingAccuracy& a : r.rings)
        std::printf(" %7.2f", a.median);
    std::printf("   p90:");
    for (const RingAccuracy& a : r.rings)
        std::printf(" %5.2f", a.p90);
    std::printf("\n");
    std::fflush(stdout);
}

void PrintProfile(const CAParam& region, const CAData& d, GridOffset o = {})
{
    // The edge ring cell column by column: where its error sits.
    const AccuracyRing columns[] = {{80, 85}, {85, 90}, {90, 95}, {95, 98}, {98, 99}, {99, 100}, {100, 101}};
    std::printf("  by distance:");
    for (const RingAccuracy& a : MeasureFieldAccuracy(region, d, columns, o))
        std::printf(" %d-%d %.2f", a.ring.inner, a.ring.outer, a.median);
    std::printf("\n");
}

std::string GridText(const CAParam& p)
{
    return std::to_string(p.m_xCells) + "x" + std::to_string(p.m_yCells) + "x" + std::to_string(p.m_zCells);
}

std::vector<int> SplitList(const char* text)
{
    std::vector<int> out;
    for (const char* c = text; *c;) {
        out.push_back(std::max(0, std::atoi(c)));
        while (*c && *c != ',')
            ++c;
        if (*c == ',')
            ++c;
    }
    return out;
}

// The two choices at one thread count: `repeat` runs of each, taken in turn
// so that a change of load falls on both alike; each time the best.
bool CompareChoices(const CAParam& base, int threads, int repeat, bool profile)
{
    std::printf("%s\n", threads > 0 ? ("--- " + std::to_string(threads) + " threads").c_str()
                                    : "--- every usable processor");
    Row rows[2];
    for (int r = 0; r < repeat; ++r)
        for (int choice = 0; choice < 2; ++choice) {
            CAParam p = base;
            p.m_fieldAccuracy = choice == 0 ? 0 : kFieldAccuracyToTheEdge;
            CAData d;
            Timing t;
            if (!RunEngine(p, d, threads, 0, t))
                return false;
            Row& row = rows[choice];
            if (r == 0 || t.run < row.time.run)
                row.time = t;
            if (r > 0)
                continue;
            row.name = choice == 0 ? "standard (Mur)" : "to the edge (Mur, ray)";
            row.grid = GridText(p);
            row.steps = p.m_stepCount;
            row.nearStart = d.m_nearField ? d.m_nearField->start : 0;
            row.tableMB = RunTableBytes(p) / 1e6;
            row.rings = MeasureFieldAccuracy(p, d);
            if (profile && choice == 1) {
                PrintHeader();
                PrintProfile(p, d);
            }
        }
    PrintHeader();
    for (const Row& row : rows)
        PrintRow(row, rows[0].time.run);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> threadCounts = {0};
    int repeat = 1;
    bool margins = false, profile = false;
    for (int a = 1; a < argc; ++a) {
        if (!std::strcmp(argv[a], "--threads") && a + 1 < argc)
            threadCounts = SplitList(argv[++a]);
        else if (!std::strcmp(argv[a], "--repeat") && a + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++a]));
        else if (!std::strcmp(argv[a], "--margins"))
            margins = true;
        else if (!std::strcmp(argv[a], "--profile"))
            profile = true;
        else {
            std::fprintf(stderr, "usage: bench_accuracy [--threads N[,N...]] [--repeat N] [--margins] [--profile]\n");
            return 2;
        }
    }

    CAParam base;
    {
        bench::PrintMessages messages;
        if (!Validate(base, messages))
            return 1;
    }
    std::printf("default case, %zu usable processors, load average %.1f at the start\n", UsableProcessors().size(),
                LoadAverage());
    for (int threads : threadCounts)
        if (!CompareChoices(base, threads, repeat, profile))
            return 3;

    if (margins) {
        // The case on a larger grid, standard boundary and step count.
        struct Margin {
            int m, mz;
            double steps; // times the standard step count; 0: the set-up's count for the larger grid
        };
        const Margin list[] = {{10, 10, 1}, {20, 20, 2}, {50, 50, 0}, {100, 50, 0}};
        CAParam standard = base;
        CAData standardData;
        Timing st;
        if (!RunEngine(standard, standardData, 0, 0, st))
            return 3;
        std::printf("--- margins (every usable processor)\n");
        PrintHeader();
        for (const Margin& mg : list) {
            CAParam big;
            if (!Enlarged(base, mg.m, mg.mz, big)) {
                std::printf("margin %d/%d refused by validation\n", mg.m, mg.mz);
                continue;
            }
            CAData d;
            Timing t;
            const int steps = static_cast<int>(std::lround(mg.steps * standard.m_stepCount));
            if (!RunEngine(big, d, 0, steps, t))
                return 3;
            const GridOffset o{mg.m, mg.m, mg.mz};
            Row row{"margin " + std::to_string(mg.m) + "/" + std::to_string(mg.mz), GridText(big), big.m_stepCount, 0,
                    t, 0, MeasureFieldAccuracy(standard, d, kAccuracyRings, o)};
            PrintRow(row, st.run);
        }
    }
    std::printf("load average %.1f at the end\n", LoadAverage());
    return 0;
}
