// The fast path behind the stepper interface: how many slices, which
// processors, and the store back at the end.
#include <exception>
#include <vector>

#include "fdtd/stepper.h"
#include "platform/threads.h"

namespace {
class FastRunStepper : public IStepper {
public:
    FastRunStepper(const CAParam& param, CAData& data, FastStart start, const std::atomic<bool>& stop)
        : m_fast(param, data, start), m_stop(stop)
    {
    }

    bool Begin(FastKernelVariant variant, int slices, const std::vector<int>& processors)
    {
        return m_fast.UseKernels(variant) && m_fast.Start(slices, processors);
    }

    bool StepE(int n, float S, float C) override
    {
        m_fast.StepE(n, S, C);
        return !m_stop.load();
    }
    bool StepH(int n) override
    {
        m_fast.StepH(n);
        return true;
    }
    void Finish() override
    {
        // Stored by the workers while they still run, each for its planes.
        m_fast.StoreCells(true);
        m_fast.Stop();
    }
    std::string Describe() const override
    {
        return "fast, " + std::to_string(m_fast.SliceCount()) + " slices, " + m_fast.KernelVariant();
    }

private:
    FastStepper m_fast;
    const std::atomic<bool>& m_stop;
};
} // namespace

std::unique_ptr<IStepper> StartFastStepper(const CAParam& param, CAData& data, FastStart start, int threadLimit,
                                           const std::atomic<bool>& stop, FastKernelVariant variant)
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
        auto stepper = std::make_unique<FastRunStepper>(param, data, start, stop);
        if (!stepper->Begin(variant, slices, bind ? processors : std::vector<int>{}))
            return nullptr;
        return stepper;
    } catch (const std::exception&) {
        // Out of memory for the run layout, or a grid it cannot split.
        return nullptr;
    }
}
