// The fast path behind the stepper interface: how many slices, which
// processors, and the store back at the end.
#include <algorithm>
#include <exception>
#include <vector>

#include "case/aparam.h"
#include "fdtd/stepper.h"
#include "platform/threads.h"

namespace {
class FastRunStepper : public IStepper {
public:
    FastRunStepper(const CAParam& param, CAData& data, FastStart start, const std::atomic<bool>& stop,
                   FastSweeps sweeps, int blockSteps)
        : m_fast(param, data, start), m_stop(stop), m_sweeps(sweeps),
          m_blockLevels(std::clamp(2 * blockSteps, 1, FastStepper::kMaxBlockLevels))
    {
    }

    bool Begin(FastKernelVariant variant, int slices, const std::vector<int>& processors)
    {
        return m_fast.UseKernels(variant) && m_fast.Start(slices, processors);
    }

    // With fused sweeps the H half of a step is held back and done in one
    // sweep with the E half of the next; a run that ends does it alone.
    bool StepE(int n, float S, float C) override
    {
        if (m_sweeps == FastSweeps::Blocked) {
            Hold({false, n, S, C});
            return !m_stop.load();
        }
        if (m_pendingH >= 0 && m_pendingH + 1 == n)
            m_fast.StepHE(m_pendingH, S, C);
        else {
            FlushH();
            m_fast.StepE(n, S, C);
        }
        m_pendingH = -1;
        return !m_stop.load();
    }
    bool StepH(int n) override
    {
        if (m_sweeps == FastSweeps::Blocked) {
            Hold({true, n});
            return true;
        }
        FlushH();
        if (m_sweeps == FastSweeps::Fused)
            m_pendingH = n;
        else
            m_fast.StepH(n);
        return true;
    }
    void Finish() override
    {
        FlushH();
        FlushBlock();
        // Stored by the workers while they still run, each for its planes.
        m_fast.StoreCells(true);
        m_fast.Stop();
    }
    std::string Describe() const override
    {
        const std::string sweeps = m_sweeps == FastSweeps::Fused     ? "one sweep, "
                                   : m_sweeps == FastSweeps::Blocked ? "blocks of " + std::to_string(m_blockLevels / 2) + " steps, "
                                                                     : "";
        return "fast, " + sweeps + std::to_string(m_fast.SliceCount()) + " slices, " +
               m_fast.KernelVariant();
    }

private:
    void FlushH()
    {
        if (m_pendingH >= 0)
            m_fast.StepH(m_pendingH);
        m_pendingH = -1;
    }

    // In blocks the half steps are held until a block is full (or the run
    // ends), then done in one pass; a stop request seen after an E half
    // thus leaves the cells the reference leaves there.
    void Hold(const FastHalfStep& half)
    {
        m_held[m_heldCount++] = half;
        if (m_heldCount == m_blockLevels)
            FlushBlock();
    }
    void FlushBlock()
    {
        m_fast.StepBlock(m_held, m_heldCount);
        m_heldCount = 0;
    }

    FastStepper m_fast;
    const std::atomic<bool>& m_stop;
    FastSweeps m_sweeps = FastSweeps::Split;
    int m_pendingH = -1; // the step whose H half is held back
    int m_blockLevels = 2;
    FastHalfStep m_held[FastStepper::kMaxBlockLevels];
    int m_heldCount = 0;
};
} // namespace

FastSweeps RunFastSweeps(const CAParam& param)
{
    // Blocks pay where the field no longer stays in the processors' caches
    // between sweeps, so that one sweep a step waits for memory.
    const double nodes = (param.m_xCells + 1.0) * (param.m_yCells + 1.0) * (param.m_zCells + 1.0);
    return nodes * 6 * sizeof(float) > kBlockedFieldBytes ? FastSweeps::Blocked : kRunFastSweeps;
}

std::unique_ptr<IStepper> StartFastStepper(const CAParam& param, CAData& data, FastStart start, int threadLimit,
                                           const std::atomic<bool>& stop, FastKernelVariant variant, FastSweeps sweeps, int blockSteps)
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
        auto stepper = std::make_unique<FastRunStepper>(param, data, start, stop, sweeps, blockSteps);
        if (!stepper->Begin(variant, slices, bind ? processors : std::vector<int>{}))
            return nullptr;
        return stepper;
    } catch (const std::exception&) {
        // Out of memory for the run layout, or a grid it cannot split.
        return nullptr;
    }
}
