// Field accuracy against computing time on the default case (201 × 201 ×
// 101 cells): the angle error of H against the static dipole field by ring
// in the search plane (analysis/field_accuracy.h), for
// - the standard run (the engine's fast path on every usable processor);
// - margins: the case run on a larger grid (m cells outwards in x and y, mz
//   cells more soil below and air above, the dipole at the same place
//   relative to the snow), the case's region cut out afterwards; with the
//   standard step count (the same simulated time) or with the step count
//   the set-up gives the larger grid;
// - a near-field boundary (near_field_boundary.h) in place of or over the
//   first-order Mur, on an experiment loop of this file: the reference
//   arithmetic, split over threads by x planes, with the engine's source and
//   Mur boundary; its Mur control must give the standard run's cells;
// - margins and the near-field boundary together.
// Times are seconds of stepping (set-up excluded); the engine runs are
// compared as ratios to the standard run of the same invocation. The
// experiment loop is slower than the fast path, so for its variants the
// table gives the standard time scaled by nodes and steps plus the time the
// prototype near-field boundary took (on the loop's threads).
//
//   bench_accuracy [--only NAME[,NAME…]] [--threads N] [--repeat N] [--profile]
//
// --profile adds, for the loop variants, the median by cell column of the
// edge ring.
//
// --only keeps the variants whose name contains one of the words.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/field_accuracy.h"
#include "bench_support.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/fdtd.h"
#include "fdtd/store/adata.h"
#include "near_field_boundary.h"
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

// Sets up and runs `p` into `d` on the engine (its fast path on every usable
// processor) with `steps` steps (0: the set-up's count); `seconds` gets the
// time of the stepping.
bool RunEngine(CAParam& p, CAData& d, int steps, double& seconds)
{
    bench::PrintMessages messages;
    bench::NoNotify notify;
    CFDTD engine;
    d.m_param = &p;
    engine.m_param = &p;
    engine.m_data = &d;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
    if (!engine.Setup())
        return false;
    if (steps > 0)
        p.m_stepCount = steps;
    const auto t0 = Clock::now();
    if (!engine.Run() || engine.m_step != p.m_stepCount)
        return false;
    seconds = Since(t0);
    d.m_valid = true;
    return true;
}

// --- the experiment loop -------------------------------------------------

// How the experiment loop closes the box.
struct BoundaryChoice {
    enum class E { Mur, Euler, EulerOverMur } e = E::Mur;
    enum class H { MurBlend, Plain, Euler } h = H::MurBlend;
    double weight = 1.0;  // of Euler's value over Mur (EulerOverMur)
    int switchStep = -1;  // from this step on Euler (E and H as chosen); before it Mur throughout; −1: from the start
    bool ray = true;      // Euler's relation along the ray (else as a derivative at the face)
    bool inLayer = false; // along the ray, the crossing point kept in the layer (side faces)
    bool residualMur = false; // the ray's value plus Mur for the rest (E and H), in place of the plain ray
};

// The reference arithmetic for the x plane i, E or H.
struct PlaneKernels {
    CAData& d;
    int nx, ny, nz;

    FieldCell& C(int i, int j, int k) const { return d.Cell(i, j, k); }
    const LevelCoefficients& L(int k) const { return d.m_levelCoef[k]; }

    void E(int i) const
    {
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) {
                FieldCell& c = C(i, j, k);
                const LevelCoefficients& l = L(k);
                if (i <= nx - 1 && j >= 1 && j <= ny - 1 && k >= 1 && k <= nz - 1)
                    c.ex = l.cbX * (c.hz - C(i, j - 1, k).hz - c.hy + C(i, j, k - 1).hy) + l.caX * c.ex;
                if (i >= 1 && i <= nx - 1 && j <= ny - 1 && k >= 1 && k <= nz - 1)
                    c.ey = l.cbY * (c.hx - C(i, j, k - 1).hx - c.hz + C(i - 1, j, k).hz) + l.caY * c.ey;
                if (i >= 1 && i <= nx - 1 && j >= 1 && j <= ny - 1 && k <= nz - 1)
                    c.ez = l.cbZ * (c.hy - C(i - 1, j, k).hy - c.hx + C(i, j - 1, k).hx) + l.caZ * c.ez;
            }
    }
    void H(int i) const
    {
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) {
                FieldCell& c = C(i, j, k);
                const LevelCoefficients& l = L(k);
                if (j <= ny - 1 && k <= nz - 1)
                    c.hx = l.dbX * (C(i, j, k + 1).ey - c.ey - C(i, j + 1, k).ez + c.ez) + l.daX * c.hx;
                if (i <= nx - 1 && k <= nz - 1)
                    c.hy = l.dbY * (C(i + 1, j, k).ez - c.ez - C(i, j, k + 1).ex + c.ex) + l.daY * c.hy;
                if (i <= nx - 1 && j <= ny - 1)
                    c.hz = l.dbZ * (C(i, j + 1, k).ex - c.ex - C(i + 1, j, k).ey + c.ey) + l.daZ * c.hz;
            }
    }
};

// Threads that each sweep their share of x planes, E or H, in step with the
// caller.
class PlanePool {
public:
    PlanePool(const PlaneKernels& k, int threads)
        : m_k(k), m_threads(threads), m_sync(threads + 1)
    {
        for (int w = 0; w < m_threads; ++w)
            m_pool.emplace_back([this, w] { Loop(w); });
    }
    ~PlanePool()
    {
        m_quit = true;
        m_sync.arrive_and_wait();
        for (std::thread& t : m_pool)
            t.join();
    }
    void Sweep(bool magnetic)
    {
        m_magnetic = magnetic;
        m_sync.arrive_and_wait(); // start
        m_sync.arrive_and_wait(); // done
    }

private:
    void Loop(int w)
    {
        const int planes = m_k.nx + 1;
        const int i0 = planes * w / m_threads, i1 = planes * (w + 1) / m_threads;
        for (;;) {
            m_sync.arrive_and_wait();
            if (m_quit)
                return;
            for (int i = i0; i < i1; ++i)
                m_magnetic ? m_k.H(i) : m_k.E(i);
            m_sync.arrive_and_wait();
        }
    }

    PlaneKernels m_k;
    int m_threads;
    std::barrier<> m_sync;
    std::vector<std::thread> m_pool;
    std::atomic<bool> m_quit{false};
    bool m_magnetic = false;
};

struct LoopTimes {
    double seconds = 0;  // the whole stepping
    double boundary = 0; // of it, in the boundary operations
    double near = 0;     // of that, in the near-field boundary
};

// Sets up `p` into `d` with the engine, optionally with the step count
// `steps` (0: the set-up's), and steps it on the experiment loop.
bool RunExperimentLoop(CAParam& p, CAData& d, const BoundaryChoice& bc, int threads, int steps, LoopTimes& times)
{
    bench::PrintMessages messages;
    bench::NoNotify notify;
    CFDTD engine;
    d.m_param = &p;
    engine.m_param = &p;
    engine.m_data = &d;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
    if (!engine.Setup())
        return false;
    if (steps > 0)
        p.m_stepCount = steps;
    const PlaneKernels kernels{d, p.m_xCells, p.m_yCells, p.m_zCells};
    PlanePool pool(kernels, threads);
    const float A = engine.SourceAmplitude();
    const float Ac = static_cast<float>(std::cos(p.m_inclinationRad)) * A;
    const float As = static_cast<float>(std::sin(p.m_inclinationRad)) * A;
    near_field::ResidualMur residual(d, p, threads);
    const auto t0 = Clock::now();
    double inBoundary = 0, inNear = 0;
    for (int n = 0; n < p.m_stepCount; ++n) {
        const bool boundary = n > d.m_abcStart;
        const bool euler = boundary && (bc.switchStep < 0 || n >= bc.switchStep);
        const bool murE = !euler || bc.e != BoundaryChoice::E::Euler;
        const bool murH = !euler || bc.h == BoundaryChoice::H::MurBlend;
        auto b0 = Clock::now();
        if (boundary && (murE || murH))
            engine.SaveFaceHistory();
        if (euler && bc.residualMur) {
            const auto s0 = Clock::now();
            residual.Snapshot();
            inNear += Since(s0);
        }
        inBoundary += Since(b0);
        pool.Sweep(false);
        const float s = engine.SourceValue(n);
        engine.ApplySource(s * As, s * Ac);
        b0 = Clock::now();
        if (boundary && murE)
            engine.ApplyBoundaryE();
        const auto n0 = Clock::now();
        if (euler && bc.residualMur)
            residual.Apply(false);
        else if (euler && bc.e != BoundaryChoice::E::Mur)
        {
            const double w = bc.e == BoundaryChoice::E::Euler ? 1.0 : bc.weight;
            if (bc.ray)
                near_field::ApplyRadial(d, p, false, w, bc.inLayer, threads);
            else
                near_field::ApplyEuler(d, p, false, w);
        }
        inNear += Since(n0);
        inBoundary += Since(b0);
        pool.Sweep(true);
        b0 = Clock::now();
        if (boundary && murH)
            engine.ApplyBoundaryH();
        const auto n1 = Clock::now();
        if (euler && bc.residualMur)
            residual.Apply(true);
        else if (euler && bc.h == BoundaryChoice::H::Euler)
        {
            if (bc.ray)
                near_field::ApplyRadial(d, p, true, 1.0, bc.inLayer, threads);
            else
                near_field::ApplyEuler(d, p, true, 1.0);
        }
        inNear += Since(n1);
        inBoundary += Since(b0);
    }
    times.seconds = Since(t0);
    times.boundary = inBoundary;
    times.near = inNear;
    d.m_valid = true;
    return true;
}

// --- the table -------------------------------------------------------------

struct Row {
    std::string name;
    std::string grid;
    int steps = 0;
    int abcStart = 0;
    double seconds = 0;      // stepping time, or the estimate for the engine
    bool estimated = false;  // seconds estimated from the experiment loop
    double nodesM = 0;       // millions of nodes computed
    std::vector<RingAccuracy> rings;
    bool stable = true;      // no non-finite or runaway value in the map region
};

void PrintHeader()
{
    std::printf("%-34s %-15s %5s %4s %8s %6s %7s |", "variant", "grid", "steps", "abc", "seconds", "ratio",
                "Mnodes");
    for (const AccuracyRing& r : kAccuracyRings)
        std::printf(" %3d-%-3d", r.inner, r.outer);
    std::printf("  (median, p90 in degrees)\n");
}

void PrintRow(const Row& r, double standardSeconds)
{
    std::printf("%-34s %-15s %5d %4d %7.2f%s %6.2f %7.2f |", r.name.c_str(), r.grid.c_str(), r.steps, r.abcStart,
                r.seconds, r.estimated ? "*" : " ", standardSeconds > 0 ? r.seconds / standardSeconds : 0.0,
                r.nodesM);
    for (const RingAccuracy& a : r.rings)
        std::printf(" %7.2f", a.median);
    std::printf("   p90:");
    for (const RingAccuracy& a : r.rings)
        std::printf(" %5.2f", a.p90);
    if (!r.stable)
        std::printf("  UNSTABLE");
    std::printf("\n");
    std::fflush(stdout);
}

std::string GridText(const CAParam& p)
{
    return std::to_string(p.m_xCells) + "x" + std::to_string(p.m_yCells) + "x" + std::to_string(p.m_zCells);
}

bool Stable(const CAParam& region, const CAData& d, GridOffset o)
{
    for (int i = 0; i <= region.m_xCells; ++i)
        for (int j = 0; j <= region.m_yCells; ++j)
            for (int k = 0; k <= region.m_zCells; ++k) {
                const FieldCell& c = d.Cell(i + o.i, j + o.j, k + o.k);
                for (float v : {c.hx, c.hy, c.hz, c.ex, c.ey, c.ez})
                    if (!std::isfinite(v) || std::abs(v) > 1e6f)
                        return false;
            }
    return true;
}

bool Wanted(const std::vector<std::string>& only, const std::string& name)
{
    if (only.empty())
        return true;
    for (const std::string& w : only)
        if (name.find(w) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> SplitList(const char* text)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char* c = text; *c; ++c) {
        if (*c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += *c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> only;
    int threads = static_cast<int>(UsableProcessors().size());
    int repeat = 1;
    bool profile = false;
    for (int a = 1; a < argc; ++a) {
        if (!std::strcmp(argv[a], "--profile")) {
            profile = true;
            continue;
        }
        if (!std::strcmp(argv[a], "--only") && a + 1 < argc)
            only = SplitList(argv[++a]);
        else if (!std::strcmp(argv[a], "--threads") && a + 1 < argc)
            threads = std::max(1, std::atoi(argv[++a]));
        else if (!std::strcmp(argv[a], "--repeat") && a + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++a]));
        else {
            std::fprintf(stderr, "usage: bench_accuracy [--only NAME,...] [--threads N] [--repeat N]\n");
            return 2;
        }
    }

    CAParam base;
    {
        bench::PrintMessages messages;
        if (!Validate(base, messages))
            return 1;
    }
    std::printf("default case, %d threads, load average %.1f at the start (%u processors)\n", threads, LoadAverage(),
                std::thread::hardware_concurrency());
    PrintHeader();

    // The standard run: the reference of times and of cells.
    CAParam standardParam = base;
    CAData standard;
    double standardSeconds = 0;
    for (int r = 0; r < repeat; ++r) {
        double s = 0;
        standardParam = base;
        if (!RunEngine(standardParam, standard, 0, s))
            return 3;
        standardSeconds = r == 0 ? s : std::min(standardSeconds, s);
    }
    const int standardSteps = standardParam.m_stepCount;
    {
        Row row{"standard (engine, Mur)", GridText(standardParam), standardSteps, standard.m_abcStart, standardSeconds,
                false, standard.m_cellCount / 1e6, MeasureFieldAccuracy(standardParam, standard)};
        PrintRow(row, standardSeconds);
    }

    // Margins on the engine.
    struct Margin {
        int m, mz;
        double steps; // times the standard step count; 0: the set-up's count for the larger grid
    };
    const Margin margins[] = {
        {0, 0, 2},    {0, 0, 3},    {10, 10, 1},  {20, 20, 1}, {50, 50, 1}, {100, 50, 1},
        {20, 20, 2},  {20, 20, 3},  {50, 50, 2},  {50, 50, 3}, {20, 20, 0}, {50, 50, 0}, {100, 50, 0},
    };
    for (const Margin& mg : margins) {
        const int runSteps = static_cast<int>(std::lround(mg.steps * standardSteps));
        const std::string name = "margin " + std::to_string(mg.m) + "/" + std::to_string(mg.mz)
            + (mg.steps == 0 ? " own steps" : mg.steps == 1 ? "" : " x" + std::to_string(static_cast<int>(mg.steps)) + " steps");
        if (!Wanted(only, name))
            continue;
        CAParam big;
        if (!Enlarged(base, mg.m, mg.mz, big)) {
            std::printf("%-34s refused by validation\n", name.c_str());
            continue;
        }
        CAData d;
        double best = 0;
        for (int r = 0; r < repeat; ++r) {
            CAParam run = big;
            double s = 0;
            if (!RunEngine(run, d, runSteps, s))
                return 3;
            best = r == 0 ? s : std::min(best, s);
            big.m_stepCount = run.m_stepCount;
        }
        const GridOffset o{mg.m, mg.m, mg.mz};
        Row row{name, GridText(big), big.m_stepCount, d.m_abcStart, best, false, d.m_cellCount / 1e6,
                MeasureFieldAccuracy(standardParam, d, kAccuracyRings, o), Stable(standardParam, d, o)};
        PrintRow(row, standardSeconds);
    }

    // The experiment loop: its Mur control first (the standard cells), then
    // the near-field boundary, alone or after a margin.
    struct LoopVariant {
        std::string name;
        BoundaryChoice bc;
        int m = 0, mz = 0;
        double steps = 1; // times the standard step count
    };
    using E = BoundaryChoice::E;
    using H = BoundaryChoice::H;
    const std::vector<LoopVariant> loops = {
        {"loop mur (control)", {}},
        {"loop derivative-E murH", {E::Euler, H::MurBlend, 1.0, -1, false}},
        {"loop derivative-E plainH", {E::Euler, H::Plain, 1.0, -1, false}},
        {"loop ray-E murH", {E::Euler, H::MurBlend}},
        {"loop ray-E plainH", {E::Euler, H::Plain}},
        {"loop ray-EH", {E::Euler, H::Euler}},
        {"loop ray-E/2+mur murH", {E::EulerOverMur, H::MurBlend, 0.5}},
        {"loop mur>ray-EH@300", {E::Euler, H::Euler, 1.0, 300}},
        {"loop mur>ray-E@300 plainH", {E::Euler, H::Plain, 1.0, 300}},
        {"loop m10 ray-EH", {E::Euler, H::Euler}, 10, 10},
        {"loop m20 ray-EH", {E::Euler, H::Euler}, 20, 20},
        {"loop m10 ray-E murH", {E::Euler, H::MurBlend}, 10, 10},
        {"loop ray-EH x2", {E::Euler, H::Euler}, 0, 0, 2},
        {"loop ray-E murH x2", {E::Euler, H::MurBlend}, 0, 0, 2},
        {"loop m20 ray-EH x2", {E::Euler, H::Euler}, 20, 20, 2},
        {"loop lray-EH x2", {E::Euler, H::Euler, 1.0, -1, true, true}, 0, 0, 2},
        {"loop lray-EH x1", {E::Euler, H::Euler, 1.0, -1, true, true}},
        {"loop lray-EH x3", {E::Euler, H::Euler, 1.0, -1, true, true}, 0, 0, 3},
        {"loop lray-E plainH x2", {E::Euler, H::Plain, 1.0, -1, true, true}, 0, 0, 2},
        {"loop mur>lray-EH@300 x2", {E::Euler, H::Euler, 1.0, 300, true, true}, 0, 0, 2},
        {"loop m20 lray-EH x2", {E::Euler, H::Euler, 1.0, -1, true, true}, 20, 20, 2},
        {"loop m10 lray-EH x2", {E::Euler, H::Euler, 1.0, -1, true, true}, 10, 10, 2},
        // Mur while the front from the start passes, the near field after it:
        // from step 312, the light-travel steps N1 of the set-up (the box
        // diagonal), or earlier or later.
        {"loop mur>lray-EH@312 x2", {E::Euler, H::Euler, 1.0, 312, true, true}, 0, 0, 2},
        {"loop mur>lray-EH@200 x2", {E::Euler, H::Euler, 1.0, 200, true, true}, 0, 0, 2},
        {"loop mur>lray-EH@450 x2", {E::Euler, H::Euler, 1.0, 450, true, true}, 0, 0, 2},
        {"loop mur>lray-EH@312 x1.5", {E::Euler, H::Euler, 1.0, 312, true, true}, 0, 0, 1.5},
        {"loop mur>lray-EH@312 x3", {E::Euler, H::Euler, 1.0, 312, true, true}, 0, 0, 3},
        {"loop mur>lray-EH@312 x4", {E::Euler, H::Euler, 1.0, 312, true, true}, 0, 0, 4},
        {"loop mur>lray-EH@312 x1", {E::Euler, H::Euler, 1.0, 312, true, true}, 0, 0, 1},
        {"loop wmur x1", {E::Euler, H::Euler, 1.0, -1, true, true, true}},
        {"loop wmur x2", {E::Euler, H::Euler, 1.0, -1, true, true, true}, 0, 0, 2},
        {"loop mur>wmur@312 x2", {E::Euler, H::Euler, 1.0, 312, true, true, true}, 0, 0, 2},
        {"loop wmur x1.5", {E::Euler, H::Euler, 1.0, -1, true, true, true}, 0, 0, 1.5},
        {"loop m10 mur>lray-EH@312 x2", {E::Euler, H::Euler, 1.0, 312, true, true}, 10, 10, 2},
    };
    double controlLoop = 0;
    for (const LoopVariant& v : loops) {
        if (!Wanted(only, v.name) && v.name != loops.front().name)
            continue;
        CAParam p;
        if (!Enlarged(base, v.m, v.mz, p))
            return 1;
        CAData d;
        LoopTimes t;
        if (!RunExperimentLoop(p, d, v.bc, threads, static_cast<int>(std::lround(v.steps * standardSteps)), t))
            return 1;
        const GridOffset o{v.m, v.m, v.mz};
        const bool control = &v == &loops.front();
        if (control) {
            controlLoop = t.seconds;
            const bool same = d.m_cellCount == standard.m_cellCount
                && std::memcmp(d.m_grid, standard.m_grid, sizeof(FieldCell) * static_cast<size_t>(d.m_cellCount)) == 0;
            std::printf("  (experiment loop %.2f s, of it boundary %.2f s; cells %s the standard run's)\n", t.seconds,
                        t.boundary, same ? "identical to" : "DIFFER from");
        }
        // For the engine: the standard time scaled by the nodes and the
        // steps (its own Mur boundary included), plus the time the prototype
        // near-field boundary took here on `threads` threads.
        const double nodesRatio = static_cast<double>(d.m_cellCount) / standard.m_cellCount;
        const double stepsRatio = static_cast<double>(p.m_stepCount) / standardSteps;
        const double estimate = standardSeconds * nodesRatio * stepsRatio + t.near;
        Row row{v.name, GridText(p), p.m_stepCount, d.m_abcStart, control ? standardSeconds : estimate, !control,
                d.m_cellCount / 1e6, MeasureFieldAccuracy(standardParam, d, kAccuracyRings, o),
                Stable(standardParam, d, o)};
        PrintRow(row, standardSeconds);
        if (profile) {
            // The edge ring cell column by column: where its error sits.
            const AccuracyRing columns[] = {{80, 85}, {85, 90}, {90, 95}, {95, 98}, {98, 99}, {99, 100}, {100, 101}};
            std::printf("  by distance:");
            for (const RingAccuracy& a : MeasureFieldAccuracy(standardParam, d, columns, o))
                std::printf(" %d-%d %.2f", a.ring.inner, a.ring.outer, a.median);
            std::printf("\n");
        }
        std::printf("  (experiment loop %.2f s = %.2f x its control, boundary %.2f s, of it near-field %.2f s = %.2f ms a step)\n",
                    t.seconds, controlLoop > 0 ? t.seconds / controlLoop : 0.0, t.boundary, t.near,
                    1e3 * t.near / p.m_stepCount);
    }
    std::printf("load average %.1f at the end; * = standard time x nodes x steps + the near-field boundary's time\n",
                LoadAverage());
    return 0;
}
