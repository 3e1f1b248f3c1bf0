#pragma once
// How a run advances the field, chosen once when the run starts: the
// reference kernels on the run thread, the reference kernels split over the
// four workers, or the fast path. The time loop sees only this interface.
#include <atomic>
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
// (Fused); or blocks of kBlockSteps steps in one pass each (Blocked,
// temporal blocking).
enum class FastPasses { Split, Fused, Blocked };
constexpr int kBlockSteps = 4;
// The passes a run uses: one a step. Measured with bench_engine (avx512,
// medians of 3): on the default grid one pass a step was 7 % faster on one
// thread and 10 % on 4 and 16; on the largest 27 % on 4 and 25 % on 16.
constexpr FastPasses kRunFastPasses = FastPasses::Fused;
// The passes a run of this case uses: blocks for a field (six floats a node)
// of more than kBlockedFieldBytes, else kRunFastPasses.
constexpr double kBlockedFieldBytes = 256e6;
FastPasses RunFastPasses(const CAParam& param);

// The fast path on at most `threadLimit` slices (0: one per usable
// processor), its workers started; null when it cannot begin (no memory for
// the run layout, a grid it cannot split, a worker that could not start).
// `stop` is the run's stop request, looked at after the E half. The kernels
// are those of `variant` (by default the fastest the processor offers; null
// when it lacks the one asked for). `passes` gives the same cells either way,
// as does `blockSteps` (steps per block, 1 … 8) for blocks.
std::unique_ptr<IStepper> StartFastStepper(const CAParam& param, CAData& data, FastStart start, int threadLimit,
                                           const std::atomic<bool>& stop,
                                           FastKernelVariant variant = PreferredFastKernels(),
                                           FastPasses passes = kRunFastPasses, int blockSteps = kBlockSteps);
