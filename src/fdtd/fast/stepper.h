#pragma once
// The fast path of a run: the field held in one array per component during
// the run, the x range split into contiguous slices, one worker per slice.
// Gives cells bit-identical to the reference kernels for any slice count.
#include <cstdint>
#include <memory>
#include <vector>

#include "fdtd/fast/kernels.h"

class CAParam;
class CAData;

// One stage of a block: the E half (with its source values) or the H half
// of step n.
struct FastHalfStep {
    bool magnetic = false;
    int n = 0;
    float S = 0, C = 0;
};

// Where the run layout's cells come from.
enum class FastStart {
    CopyCells, // the cells of data.m_grid
    ZeroCells, // zeros: the grid store holds nothing else (as Setup leaves it), so it is not read
};

class FastStepper {
public:
    // `data` must be set up for `param` (Setup). Brings the cells into the
    // run layout as `start` says (done by the workers in Start, each for its
    // own planes, or before the first step or store). Throws std::bad_alloc,
    // and std::invalid_argument for a grid of fewer than 4 × 2 × 2 cells.
    FastStepper(const CAParam& param, CAData& data, FastStart start = FastStart::CopyCells);
    ~FastStepper(); // stops and joins any workers still running
    FastStepper(const FastStepper&) = delete;
    FastStepper& operator=(const FastStepper&) = delete;

    // Splits x into `slices` ranges (1: the calling thread computes alone;
    // 2 or more: one worker per slice, started now, worker s asking for
    // processors[s] as its ideal processor when given). Returns false when a
    // worker could not be started; the workers already started are then
    // stopped and joined before it returns.
    bool Start(int slices, const std::vector<int>& processors = {});

    // The E half of step n: when n > abcStart the face snapshot first, then
    // the E update, the twelve source components for S and C, and when
    // n > abcStart the E boundary (from the start step of the store's
    // near-field table on, if it has one, the near-field boundary instead:
    // done at the start of the next step's pass, or before the cells are
    // stored, with the same cells).
    void StepE(int n, float S, float C);
    // The H half of step n: the H update, then when n > abcStart the H
    // boundary (Mur, or the near-field boundary as for E).
    void StepH(int n);

    // The H half of step nH and the E half of step nH + 1 (source S, C) in
    // one pass over the field: the same cells as StepH(nH) followed by
    // StepE(nH + 1, S, C), with about two thirds of the memory traffic.
    void StepHE(int nH, float S, float C);

    // The longest block StepBlock takes, in stages (half steps).
    static constexpr int kMaxBlockStages = 16;
    // `count` stages (1 … kMaxBlockStages, alternating E and H, in time
    // order) in one pass over the field: each slice takes its planes through
    // all of them while they are in the cache, so that a plane comes from
    // memory about once per block instead of once per half step. The same
    // cells as the half steps one by one.
    void StepBlock(const FastHalfStep* stages, int count);

    // Blocks split each plane along y into tiles of `rows` rows (at least
    // the block's stages + 2; the last tile takes the rows left over), and
    // take the tiles one after the other through all their stages, so that
    // the planes a block works on at a time are a tile's rows only and stay
    // in a processor's own cache. 0: whole planes; kAutoTileRows (at first):
    // AutoTileRows's height for the grid. The same cells either way. Between
    // steps only.
    static constexpr int kAutoTileRows = -1;
    void SetBlockTileRows(int rows);
    // The rows of a tile in a block of `stages` stages (ny + 1: whole planes).
    int TileRowsFor(int stages) const;

    // Ends the workers (after the last step). Idempotent.
    void Stop();

    // Writes the run layout back into data.m_grid. With `last` the run is
    // over: the run layout gives its memory back as it is stored (so that
    // the field is never held twice), and the stepper must not step again.
    void StoreCells(bool last = false);

    int SliceCount() const;
    // The kernels' instruction set: "portable", "avx2" or "avx512"; at
    // first the one PreferredFastKernels names.
    const char* KernelVariant() const;
    // Steps on from now with the kernels of `variant`; false, and nothing
    // changed, when this build or processor lacks it. Between steps only.
    bool UseKernels(FastKernelVariant variant);

    // The number of node planes of each slice, from x = 0 upwards.
    std::vector<int> SlicePlanes() const;
    // Fixes the split (one count per slice, at least 3 each, nx + 1 in all)
    // and turns the balancing between steps off, until the next Start.
    // False, and nothing changed, for any other list. Between steps only.
    bool SetSlicePlanes(const std::vector<int>& planes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
