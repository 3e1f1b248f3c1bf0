#include "study/case_runner.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_outcome.h"
#include "geometry/screen_layout.h"
#include "platform/notify.h"
#include "platform/threads.h"
#include "platform/user_message.h"
#include "search/search_simulation.h"
#include "study/last_message.h"

namespace {
// The run's posted messages, drained by the thread that started it.
class DoneSignal : public INotify {
public:
    void Post(uint32_t id) override
    {
        if (id != WM_RUN_DONE)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cond.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, t, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_done = false;
};

} // namespace

RunReport RunCaseToEnd(CAParam& param, CAData& data, int threads, const std::atomic<bool>& cancel)
{
    data.m_param = &param;
    DoneSignal done;
    LastMessage messages;
    CFDTD engine;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_notifyWnd = &done;
    engine.m_messages = &messages;
    engine.m_kernelPath = KernelPath::Fast;
    engine.m_threadLimit = threads;
    if (!engine.Setup()) {
        data.FreeGrid();
        return {RunEnd::Refused, messages.last};
    }
    if (cancel) { // asked before the first step
        data.FreeGrid();
        return {RunEnd::Cancelled, RunOutcomeMessage(RunOutcome::Cancelled)};
    }
    if (!engine.StartRun()) {
        data.FreeGrid();
        return {RunEnd::Failed, RunOutcomeMessage(RunOutcome::Failed)};
    }
    do {
        if (cancel && !engine.m_cancel)
            engine.m_cancel = true;
    } while (!done.WaitFor(std::chrono::milliseconds(50)));
    engine.JoinRunThread();
    const RunOutcome outcome = FinishRun(engine, QueryPerformanceCounter());
    if (outcome == RunOutcome::Complete)
        return {RunEnd::Complete, "", engine.m_timer.elapsed / 1e8}; // 10 ns units
    data.FreeGrid(); // a cancelled run keeps nothing, even with every step done
    return {outcome == RunOutcome::Cancelled ? RunEnd::Cancelled : RunEnd::Failed, RunOutcomeMessage(outcome)};
}

void SearchCase(CAParam& param, CAData& data, const std::vector<ViewPixel>& from, CaseResult& result)
{
    // The search laid out as the view is on a 96 dpi screen, with no window:
    // the families, then a right click in the x-y map for each pixel.
    const ScreenLayout screen = ScreenLayoutOf(param);
    CSearchSimulation search;
    search.ComputeLayout(screen.clientRect, screen.par, screen.layoutCase);
    const SearchInputs in{param, data, screen.par};
    result.from.assign(from.size(), FromResult{});
    if (!search.Recompute(in)) {
        result.status = CaseStatus::Failed;
        result.message = kNoValidData;
        return;
    }
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        result.paths[plane] = 0;
        for (int slot = 0; slot < kPathSlots; ++slot)
            result.paths[plane] += search.Path(plane, slot).shown;
    }
    result.noPathsXY = param.m_noSearchXY;
    result.noPathsYZ = param.m_noSearchYZ;
    const Rect& map = search.m_layout[kPlaneXY].map.rect;
    for (size_t n = 0; n < from.size(); ++n) {
        FromResult& r = result.from[n];
        const Point p{from[n].x, from[n].y};
        if (!map.Contains(p)) {
            r.outside = true;
            continue;
        }
        search.SearchFrom(p, in);
        const PathRecord& c = search.m_chosenPath;
        r.shown = c.shown;
        if (c.shown) {
            const HalfPath& kept = c.half[0].count > 0 ? c.half[0] : c.half[1];
            r.lengthM = search.m_pathLength;
            r.reached = kept.endStatus == TraceStatus::kAtDipole;
        }
    }
}
