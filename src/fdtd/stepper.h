#pragma once
// How a run advances the field, chosen once when the run starts: the
// reference kernels on the run thread, the reference kernels split over the
// four workers, or the fast path. The time loop sees only this interface.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "fdtd/fast/stepper.h"

class CAParam;
class CAData;

class IStepper {
public:
    virtual ~IStepper() = default;

    // The E half of step n: the E update, the twelve source components for
    // S and C, and when n is past the boundary start step the E boundary
    // (with the snapshot of the face values it needs taken first). False
    // when a stop request cut the step short.
    virtual bool StepE(int n, float S, float C) = 0;
    // The H half of step n: the H update, then past the boundary start step
    // the H boundary (the fast path may do it together with the next E half,
    // or in Finish). False when a stop request cut the step short.
    virtual bool StepH(int n) = 0;
    // After the last step: the cells in the grid store and every thread of
    // the stepper ended. Called once.
    virtual void Finish() = 0;
    // What runs, for reports: "fast, 16 slices, avx2" and the like.
    virtual std::string Describe() const = 0;
};

// How the fast path goes over the field: an E pass and an H pass a step
// (Split); the H half of one step and the E half of the next in one pass
// (Fused); blocks of kBlockSteps steps in one pass each (Blocked, temporal
// blocking); or as a short trial early in the run finds (Measured: one pass
// against blocks of 2 and of 4 steps on the run's own grid and threads, the
// one clearly faster kept, else RunFastPasses's choice).
enum class FastPasses { Split, Fused, Blocked, Measured };
constexpr int kBlockSteps = 4;
// The passes a run uses without a trial: one a step. Measured with
// bench_engine (avx512, medians of 3): on the default grid one pass a step
// was 7 % faster on one thread and 10 % on 4 and 16; on the largest 27 % on
// 4 and 25 % on 16.
constexpr FastPasses kRunFastPasses = FastPasses::Fused;
// The passes a run of this case falls back on when its trial finds no clear
// winner (or it has no trial): blocks for a field (six floats a node) of more
// than kBlockedFieldBytes, else kRunFastPasses. Blocks gain on a field far
// larger than the caches on every machine measured; below that it depends on
// the machine (on one of 15 Zen 2 cores blocks were 1.2 to 1.4 times faster
// on the default grid's 100 MB, on another of 16 threads slower), which the
// trial settles.
constexpr double kBlockedFieldBytes = 256e6;
FastPasses RunFastPasses(const CAParam& param);

// The trial of a Measured run: from the step after the boundary's start (at
// the earliest kTrialFirstStep, past the cold first steps) kTrialRounds
// rounds, each of kTrialPhaseSteps steps of every candidate. A run whose
// trial would not end within the first half of its steps, or that would
// reach the near-field boundary's start step during it, has none.
constexpr int kTrialFirstStep = 4;
constexpr int kTrialPhaseSteps = 4;
constexpr int kTrialRounds = 5;

struct PassSchedule;
// What a pass of the trial is taken to have cost, from the seconds it was
// measured to take (`halves` half steps under `ran`); unset, the measured
// seconds. Tests steer the trial's outcome with it.
using PassCostHook = std::function<double(const PassSchedule& ran, int halves, double seconds)>;

// The fast path on at most `threadLimit` slices (0: one per usable
// processor), its workers started; null when it cannot begin (no memory for
// the run layout, a grid it cannot split, a worker that could not start).
// `stop` is the run's stop request, looked at after the E half. The kernels
// are those of `variant` (by default the fastest the processor offers; null
// when it lacks the one asked for). `passes` gives the same cells either way,
// as does `blockSteps` (steps per block, 1 … 8) for blocks; with Measured the
// schedule may change between steps (at a point where no half step is held),
// and Describe() says what the trial found. `tileRows` is the blocks' tile
// height (FastStepper::SetBlockTileRows; -1: the grid's own).
std::unique_ptr<IStepper> StartFastStepper(const CAParam& param, CAData& data, FastStart start, int threadLimit,
                                           const std::atomic<bool>& stop,
                                           FastKernelVariant variant = PreferredFastKernels(),
                                           FastPasses passes = kRunFastPasses, int blockSteps = kBlockSteps,
                                           PassCostHook cost = {}, int tileRows = -1);
