/*
 * Takes one sweep case through its run and then its field search, with no window. RunCaseToEnd
 * wires a local engine to the caller's param and data and reports how the run ended. After
 * Complete the grid stays in data, where SearchCase reads it. SearchCase lays out the view, traces
 * the families once, then reuses the same search object for the pixels in turn.
 */
#include "study/case_runner.h"

#include <chrono>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_and_wait.h"
#include "fdtd/run_outcome.h"
#include "geometry/screen_layout.h"
#include "platform/user_message.h"
#include "search/search_simulation.h"
#include "study/last_message.h"

RunReport RunCaseToEnd(CAParam& param, CAData& data, int threads, const std::atomic<bool>& cancel)
{
    // A pointer is stored, not a copy, so param must stay alive as long as data uses it.
    data.m_param = &param;
    LastMessage messages;
    CFDTD engine;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_messages = &messages;
    engine.m_kernelPath = KernelPath::Fast;
    engine.m_threadLimit = threads;
    if (!engine.Setup()) {
        data.FreeGrid();
        return {RunOutcome::Refused, messages.last};
    }
    if (cancel) { // asked before the first step
        data.FreeGrid();
        return {RunOutcome::Cancelled, RunOutcomeMessage(RunOutcome::Cancelled)};
    }
    RunWatch watch;
    watch.poll = std::chrono::milliseconds(50);
    watch.cancelRequested = [&cancel] { return cancel.load(); };
    const RunOutcome outcome = RunAndWait(engine, watch);
    // Only a complete run reports its time: 250,000,000 units of elapsed become 2.5 seconds.
    if (outcome == RunOutcome::Complete)
        return {outcome, "", engine.m_timer.elapsed / 1e8}; // 10 ns units
    return {outcome, RunOutcomeMessage(outcome)};
}

void SearchCase(CAParam& param, CAData& data, const std::vector<ViewPixel>& from, CaseResult& result)
{
    // The search laid out as the view is on a 96 dpi screen, with no window:
    // the families, then a right click in the x-y map for each pixel.
    const ScreenLayout screen = ScreenLayoutOf(param);
    CSearchSimulation search;
    search.ComputeLayout(screen.clientRect, screen.par, screen.layoutCase);
    const SearchInputs in{param, data, screen.par};
    // Sized before Recompute can fail, because FinishSweepCase indexes one entry per pixel even
    // after the early return.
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
    // Copied after Recompute, since the search writes these flags into param.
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
        // The next SearchFrom reuses this record, so its results are copied into r within the same
        // pass.
        const PathRecord& c = search.m_chosenPath;
        r.shown = c.shown;
        if (c.shown) {
            // The first half is taken when it has points, otherwise the second; the end status of
            // that half decides reached.
            const HalfPath& kept = c.half[0].count > 0 ? c.half[0] : c.half[1];
            r.lengthM = search.m_pathLength;
            r.reached = kept.endStatus == TraceStatus::kAtDipole;
        }
    }
}
