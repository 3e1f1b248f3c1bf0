// The fast path behind the stepper interface: how many slices, which
// processors, and the store back at the end.
#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "case/aparam.h"
#include "fdtd/near_field_table.h"
#include "fdtd/pass_choice.h"
#include "fdtd/stepper.h"
#include "fdtd/store/adata.h"
#include "platform/threads.h"

namespace {
class FastRunStepper : public IStepper {
public:
    FastRunStepper(const CAParam& param, CAData& data, FastStart start, const std::atomic<bool>& stop,
                   PassSchedule schedule, std::unique_ptr<PassTrial> trial, PassCostHook cost)
        : m_fast(param, data, start), m_stop(stop), m_trial(std::move(trial)), m_cost(std::move(cost)),
          m_nb(param.m_yCells + 1)
    {
        Use(schedule);
    }

    bool Begin(FastKernelVariant variant, int slices, const std::vector<int>& processors, int tileRows)
    {
        m_fast.SetBlockTileRows(tileRows);
        return m_fast.UseKernels(variant) && m_fast.Start(slices, processors);
    }

    // Half steps are held and done together: with two passes a step each at
    // once; with one pass a step the H half waits for the E half of the
    // next step; in blocks until a block is full. A run that ends does what
    // is held (Finish), so a stop request seen after an E half leaves the
    // cells the reference leaves there.
    bool StepE(int n, float S, float C) override
    {
        Hold({false, n, S, C});
        return !m_stop.load();
    }
    bool StepH(int n) override
    {
        Hold({true, n});
        return true;
    }
    void Finish() override
    {
        Flush();
        // Stored by the workers while they still run, each for its planes.
        m_fast.StoreCells(true);
        m_fast.Stop();
    }
    std::string Describe() const override
    {
        std::string passes; // two passes a step go unsaid
        if (m_trial)
            passes = m_trial->Text() + ", ";
        else if (m_passes != FastPasses::Split)
            passes = ScheduleText(Current()) + ", ";
        if (m_passes == FastPasses::Blocked && m_fast.TileRowsFor(m_blockStages) < m_nb)
            passes += "tiles of " + std::to_string(m_fast.TileRowsFor(m_blockStages)) + " rows, ";
        return "fast, " + passes + std::to_string(m_fast.SliceCount()) + " slices, " + m_fast.KernelVariant();
    }

private:
    PassSchedule Current() const { return {m_passes, m_blockStages / 2}; }
    void Use(const PassSchedule& s)
    {
        m_passes = s.passes;
        m_blockStages = std::clamp(2 * s.blockSteps, 1, FastStepper::kMaxBlockStages);
    }
    void Hold(const FastHalfStep& half)
    {
        // The schedule changes only where nothing is held.
        if (m_heldCount == 0 && m_trial && !m_trial->Done())
            Use(m_trial->Next(2 * half.n + (half.magnetic ? 1 : 0)));
        m_held[m_heldCount++] = half;
        const bool ready = m_passes == FastPasses::Split    ? true
                           : m_passes == FastPasses::Fused ? !half.magnetic
                                                           : m_heldCount == m_blockStages;
        if (ready)
            Flush();
    }
    void Flush()
    {
        if (!m_trial || !m_trial->Measuring()) {
            Pass();
            return;
        }
        const int halves = m_heldCount;
        const auto t0 = std::chrono::steady_clock::now();
        Pass();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_trial->Record(halves, m_cost ? m_cost(Current(), halves, seconds) : seconds);
    }
    void Pass()
    {
        const FastHalfStep* h = m_held;
        if (m_passes == FastPasses::Blocked)
            m_fast.StepBlock(h, m_heldCount);
        else if (m_heldCount == 2)
            m_fast.StepHE(h[0].n, h[1].S, h[1].C); // H of a step, E of the next
        else if (m_heldCount == 1 && h[0].magnetic)
            m_fast.StepH(h[0].n);
        else if (m_heldCount == 1)
            m_fast.StepE(h[0].n, h[0].S, h[0].C);
        m_heldCount = 0;
    }

    FastStepper m_fast;
    const std::atomic<bool>& m_stop;
    FastPasses m_passes = FastPasses::Split;
    int m_blockStages = 2;
    std::unique_ptr<PassTrial> m_trial; // a Measured run's trial, else null
    PassCostHook m_cost;
    int m_nb; // node rows along y
    FastHalfStep m_held[FastStepper::kMaxBlockStages];
    int m_heldCount = 0;
};
} // namespace

FastPasses RunFastPasses(const CAParam& param)
{
    // Blocks pay where the field no longer stays in the processors' caches
    // between passes, so that one pass a step waits for memory.
    const double nodes = (param.m_xCells + 1.0) * (param.m_yCells + 1.0) * (param.m_zCells + 1.0);
    return nodes * 6 * sizeof(float) > kBlockedFieldBytes ? FastPasses::Blocked : kRunFastPasses;
}

namespace {
// The trial of a Measured run of `param` on `data`, or null when the run is
// too short for one or reaches the near-field boundary during it.
std::unique_ptr<PassTrial> TrialFor(const CAParam& param, const CAData& data, const PassSchedule& fallback)
{
    std::vector<PassSchedule> candidates = {{FastPasses::Fused}, {FastPasses::Blocked, 2}, {FastPasses::Blocked, 4}};
    const auto at = std::find(candidates.begin(), candidates.end(), fallback);
    const int fallbackIndex = static_cast<int>(at - candidates.begin());
    if (at == candidates.end())
        candidates.push_back(fallback);
    const int firstStep = std::max(kTrialFirstStep, data.m_abcStart + 1);
    auto trial = std::make_unique<PassTrial>(std::move(candidates), fallbackIndex, firstStep, kTrialPhaseSteps,
                                             kTrialRounds);
    // The last phase may run on to the next point where nothing is held:
    // a block more at most.
    const int endStep = trial->EndHalf() / 2 + kBlockSteps;
    const NearFieldTable* nearField = data.m_nearField.get();
    if (endStep > param.m_stepCount / 2 || (nearField && endStep >= nearField->start))
        return nullptr;
    return trial;
}
} // namespace

std::unique_ptr<IStepper> StartFastStepper(const CAParam& param, CAData& data, FastStart start, int threadLimit,
                                           const std::atomic<bool>& stop, FastKernelVariant variant, FastPasses passes,
                                           int blockSteps, PassCostHook cost, int tileRows)
{
    const std::vector<int> processors = UsableProcessors();
    int slices = static_cast<int>(processors.size());
    if (threadLimit > 0 && slices > threadLimit)
        slices = threadLimit;
    // Here a thread's ideal processor can only be a hard binding. It is
    // given when the run takes every usable processor; a run limited to
    // fewer threads leaves the placement to the system, so that two such
    // runs side by side do not crowd onto the same processors.
    const bool bind = slices == static_cast<int>(processors.size());
    try {
        PassSchedule schedule{passes, blockSteps};
        std::unique_ptr<PassTrial> trial;
        if (passes == FastPasses::Measured) {
            schedule = {RunFastPasses(param), blockSteps};
            trial = TrialFor(param, data, schedule);
        }
        auto stepper = std::make_unique<FastRunStepper>(param, data, start, stop, schedule, std::move(trial),
                                                        std::move(cost));
        if (!stepper->Begin(variant, slices, bind ? processors : std::vector<int>{}, tileRows))
            return nullptr;
        return stepper;
    } catch (const std::exception&) {
        // Out of memory for the run layout, or a grid it cannot split.
        return nullptr;
    }
}
