#pragma once
// One case of a sweep on its way: validated and computed first, then saved
// into the sweep's folder and searched, which may overlap with the run of
// the next case.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "study/summary_table.h"

struct SweepCaseWork {
    const SweepCase* c = nullptr;
    CAParam param;
    CAData data;
    CaseResult result;
    bool cancelled = false; // the run was cancelled: no file, no row
    bool computed = false;  // the run completed: the save and the search are left
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Makes the case of a combination in `param`, validated; false with the
// failing rule's text in `message`. May throw for a value that does not read
// (the case is then invalid with the exception's text, see below).
using CasePreparer = std::function<bool(CAParam& param, std::string& message)>;

// Prepares and runs the case on at most `threads` threads, watching
// `cancel`. An exception of type std::exception from `prepare` makes the
// case invalid; running out of memory makes it failed.
void ComputeSweepCase(SweepCaseWork& w, const CasePreparer& prepare, int threads, const std::atomic<bool>& cancel);

// Saves a computed case to `caseFile` and searches it (the families and the
// chosen points `from`); the grid is released afterwards. A save that fails
// makes the case failed with its reason.
void FinishSweepCase(SweepCaseWork& w, const std::string& caseFile, const std::vector<ViewPixel>& from);
