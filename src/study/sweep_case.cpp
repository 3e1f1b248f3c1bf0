/*
 * Carries one case through two stages that share a SweepCaseWork. ComputeSweepCase prepares and
 * runs it and sets computed only on Complete; FinishSweepCase does nothing without that flag,
 * otherwise saves, searches and releases the grid. Both turn standard exceptions into a status and
 * message, so one bad case becomes a row and does not end the sweep.
 */
#include "study/sweep_case.h"

#include <new>

#include "fdtd/store/case_file.h"
#include "study/case_runner.h"

void ComputeSweepCase(SweepCaseWork& w, const CasePreparer& prepare, int threads, const std::atomic<bool>& cancel)
{
    CaseResult& r = w.result;
    try {
        if (!prepare(w.param, r.message)) {
            r.status = CaseStatus::Invalid;
            return;
        }
        // The row's status from how the run ended, decided here only: done
        // (unless the save or the search fails), no row, invalid or failed.
        const RunReport run = RunCaseToEnd(w.param, w.data, threads, cancel);
        switch (run.outcome) {
        case RunOutcome::Complete:
            // The status keeps its initial Done, which FinishSweepCase may still lower to Failed.
            w.computed = true;
            r.steps = w.param.m_stepCount;
            r.seconds = run.seconds;
            return;
        case RunOutcome::Cancelled:
            w.cancelled = true;
            return;
        case RunOutcome::Refused:
            r.status = CaseStatus::Invalid;
            r.message = run.message;
            return;
        case RunOutcome::Failed:
            r.status = CaseStatus::Failed;
            r.message = run.message;
            return;
        }
    } catch (const std::bad_alloc&) {
        // Memory can run out with the grid partly allocated. This handler must precede the one for
        // std::exception, the base class of bad_alloc, or it would never be reached.
        w.data.FreeGrid();
        r.status = CaseStatus::Failed;
        r.message = "not enough memory for the case";
    } catch (const std::exception& e) {
        r.status = CaseStatus::Invalid;
        r.message = e.what();
    }
}

void FinishSweepCase(SweepCaseWork& w, const std::string& caseFile, const std::vector<ViewPixel>& from)
{
    if (!w.computed)
        return;
    CaseResult& r = w.result;
    try {
        // Saved before the search, so a failing search leaves the file in place; a failing save
        // skips the search.
        SaveCaseFile(caseFile, w.param, w.data, false);
        SearchCase(w.param, w.data, from, r);
        for (size_t n = 0; n < from.size(); ++n)
            if (r.from[n].outside)
                r.message += (r.message.empty() ? "" : "; ") + std::string("--from ") + std::to_string(from[n].x) +
                             "," + std::to_string(from[n].y) + " is outside the x-y map";
    } catch (const std::bad_alloc&) {
        r.status = CaseStatus::Failed;
        r.message = "not enough memory to search the case";
    } catch (const std::exception& e) {
        r.status = CaseStatus::Failed;
        r.message = e.what();
    }
    // Reached after success and after either handler, so the grid is released in each case.
    w.data.FreeGrid();
}
