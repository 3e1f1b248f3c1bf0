#pragma once
// Random stores for comparing the fast path with the reference kernels cell
// by cell: hand-made tables (every level its own coefficients, so that a
// level mixed up anywhere shows), random cells everywhere, the reference's
// half-steps as the time loop does them, and where two stores first differ.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "engine_test_support.h"
#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fast/kernels.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field_table.h"

namespace engine_test {

struct GridCase {
    const char* name;
    int nx, ny, nz;
    int di, dj, dk; // dipole cell
};

inline float Uniform(std::mt19937& rng, float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

inline void FillTables(CAData& d, int nz, std::mt19937& rng)
{
    for (int k = 0; k <= nz; ++k) {
        // cb·db below 1/3 keeps the random field bounded over the steps.
        d.m_levelCoef[k] = {Uniform(rng, 0.9f, 1.0f), Uniform(rng, 0.4f, 0.55f), Uniform(rng, 0.9f, 1.0f),
                            Uniform(rng, 0.4f, 0.55f), Uniform(rng, 0.9f, 1.0f), Uniform(rng, 0.4f, 0.55f),
                            Uniform(rng, 0.9f, 1.0f), Uniform(rng, 0.4f, 0.55f), Uniform(rng, 0.9f, 1.0f),
                            Uniform(rng, 0.4f, 0.55f), Uniform(rng, 0.9f, 1.0f), Uniform(rng, 0.4f, 0.55f)};
        d.m_levelAbc[k] = {Uniform(rng, -0.7f, -0.3f), Uniform(rng, 0.15f, 0.5f)};
    }
}

// Every component of every record, those outside the box included: both
// paths must leave alike whatever they find there.
inline void FillRandomCells(CAData& d, std::mt19937& rng)
{
    float* f = &d.m_grid[0].ex;
    for (size_t n = 0; n < size_t{6} * static_cast<size_t>(d.m_cellCount); ++n)
        f[n] = Uniform(rng, -1.0f, 1.0f);
}

// A second store with the same sizes, tables, timing and cells.
inline void CopyStore(const CAParam& p, const CAData& from, CAData& to)
{
    to.AllocateGrid(p.m_xCells, p.m_yCells, p.m_zCells);
    std::memcpy(to.m_grid, from.m_grid, sizeof(FieldCell) * static_cast<size_t>(from.m_cellCount));
    std::memcpy(to.m_levelCoef, from.m_levelCoef, sizeof(LevelCoefficients) * (p.m_zCells + 1));
    std::memcpy(to.m_levelAbc, from.m_levelAbc, sizeof(LevelBoundary) * (p.m_zCells + 1));
    to.m_dt = from.m_dt;
    to.m_abcStart = from.m_abcStart;
    to.m_nearField = from.m_nearField;
}

// The reference engine on a copy of a store, beside a second copy for the
// fast path to step.
struct SideBySide {
    SideBySide(const CAParam& p, const CAData& start) : param(p)
    {
        CopyStore(p, start, refStore);
        CopyStore(p, start, fastStore);
        engine.m_param = &param;
        engine.m_data = &refStore;
    }
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    CAParam param;
    CAData refStore, fastStore;
    CFDTD engine;
};

// A store of the given sizes with its own coefficients on every level and
// random cells everywhere (outside the box too).
inline void FillRandomStore(const CAParam& p, CAData& d, int abcStart, std::mt19937& rng)
{
    d.AllocateGrid(p.m_xCells, p.m_yCells, p.m_zCells);
    FillTables(d, p.m_zCells, rng);
    FillRandomCells(d, rng);
    d.m_abcStart = abcStart;
}

// No near-field boundary: a standard run.
constexpr int kStandardRun = -1;

// Calls check(param, store, slices, label) for every kernel build this
// processor runs, every grid case (its dipole placed), each boundary start
// step (a new random store for each), each switch step to the near-field
// boundary (kStandardRun: none; grids of fewer than 3 cells along an axis
// take none) and each slice count, until a check returns false.
template <class Cases, class Check>
void ForEachRandomCase(const Cases& cases, std::initializer_list<int> abcStarts, std::initializer_list<int> sliceCounts,
                       std::mt19937& rng, Check check, std::initializer_list<int> nearFieldStarts = {kStandardRun})
{
    for (FastKernelVariant variant : AvailableFastKernels())
        for (const GridCase& g : cases) {
            CAParam p = GridOnly(g.nx, g.ny, g.nz);
            p.m_dipoleX = g.di;
            p.m_dipoleY = g.dj;
            p.m_dipoleZ = g.dk;
            const bool nearFieldFits = g.nx >= 3 && g.ny >= 3 && g.nz >= 3;
            for (int abcStart : abcStarts) {
                // The runs with a near-field boundary start from the cells
                // of the standard one.
                const std::mt19937 before = rng;
                for (int nearStart : nearFieldStarts) {
                    if (nearStart != kStandardRun && !nearFieldFits)
                        continue;
                    std::mt19937 copy = before;
                    CAData start;
                    FillRandomStore(p, start, abcStart, nearStart == kStandardRun ? rng : copy);
                    if (nearStart != kStandardRun)
                        start.m_nearField = BuildNearFieldTable(p, nearStart);
                    for (int slices : sliceCounts) {
                        std::string label = std::string(FastKernels(variant)->name) + ", " + g.name + ", abcStart " +
                                            std::to_string(abcStart) + ", " + std::to_string(slices) + " slices";
                        if (nearStart != kStandardRun)
                            label += ", near field from step " + std::to_string(nearStart);
                        if (!check(p, start, slices, variant, label))
                            return;
                    }
                }
            }
        }
}

// Source values of step n; any floats do, both paths get the same ones.
inline float SourceS(int n) { return 0.25f * static_cast<float>(std::sin(0.7 * n + 0.1)); }
inline float SourceC(int n) { return 0.5f * static_cast<float>(std::cos(0.3 * n)); }

// Whether step n closes the box with the near-field boundary (else, past
// the boundary start, with Mur).
inline bool NearFieldAt(const CAData& d, int n)
{
    return NearFieldStep(d.m_nearField.get(), d.m_abcStart, n);
}

// The reference's two halves of step n, as the time loop does them.
inline void ReferenceE(CFDTD& engine, int n)
{
    const bool near = NearFieldAt(*engine.m_data, n);
    const bool abc = n > engine.m_data->m_abcStart && !near;
    if (abc)
        engine.SaveFaceHistory();
    engine.UpdateE();
    engine.ApplySource(SourceS(n), SourceC(n));
    if (near)
        engine.ApplyNearFieldE();
    else if (abc)
        engine.ApplyBoundaryE();
}

inline void ReferenceH(CFDTD& engine, int n)
{
    engine.UpdateH();
    if (NearFieldAt(*engine.m_data, n))
        engine.ApplyNearFieldH();
    else if (n > engine.m_data->m_abcStart)
        engine.ApplyBoundaryH();
}

inline void ReferenceStep(CFDTD& engine, int n)
{
    ReferenceE(engine, n);
    ReferenceH(engine, n);
}

// Index of the first differing record, or -1.
inline long FirstDifference(const CAData& a, const CAData& b)
{
    for (long n = 0; n < a.m_cellCount; ++n)
        if (std::memcmp(&a.m_grid[n], &b.m_grid[n], sizeof(FieldCell)) != 0)
            return n;
    return -1;
}

inline std::string Where(const CAParam& p, long n)
{
    const long nc = p.m_zCells + 1, nb = p.m_yCells + 1;
    return "node (" + std::to_string(n / (nb * nc)) + ", " + std::to_string(n / nc % nb) + ", " +
           std::to_string(n % nc) + ")";
}

} // namespace engine_test
