#pragma once
// One case of a sweep, without a window: its run to the end (or to a
// cancel), and the search of the view over its field as the desktop view
// would do it after the run.
#include <atomic>
#include <string>
#include <vector>

#include "fdtd/run_outcome.h"
#include "study/summary_table.h"

class CAParam;
class CAData;

struct RunReport {
    // Complete: the grid holds the field. Cancelled (`cancel` was seen) and
    // Failed: the grid is released. Refused: the set-up refused the case.
    RunOutcome outcome = RunOutcome::Failed;
    std::string message; // the outcome's message, or the set-up's refusal
    double seconds = 0;  // the run's stopwatch (the computing time), when complete
};

// Sets up and runs a validated case on at most `threads` threads (0: every
// usable processor), watching `cancel`. On Complete param's step count and
// computing time are those of the run.
RunReport RunCaseToEnd(CAParam& param, CAData& data, int threads, const std::atomic<bool>& cancel);

// The view's search over a computed case, laid out as on a 96 dpi screen:
// the field-line families of the three planes, then a chosen-point search
// from each pixel of the x-y map. Fills paths, the no-paths flags and one
// FromResult per pixel of `result`.
void SearchCase(CAParam& param, CAData& data, const std::vector<ViewPixel>& from, CaseResult& result);
