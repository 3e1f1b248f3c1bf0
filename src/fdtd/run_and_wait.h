#pragma once
// A run started and waited for on the starter's own thread, for the starters
// without an event loop (the command line and the sweep): the run's messages
// drained, a cancel request passed on at the next step, the end decided by
// FinishRun and the grid of a run that did not complete released.
#include <chrono>
#include <functional>

#include "fdtd/run_outcome.h"

class CFDTD;

// What the starter looks at while the run goes on; every hook may be empty.
struct RunWatch {
    // How long to wait for the run's next message before asking
    // `cancelRequested` again.
    std::chrono::milliseconds poll{100};
    // True once the run should stop: it is then cancelled at its next step.
    std::function<bool()> cancelRequested;
    // After each step, with the completed step count.
    std::function<void(int step)> progress;
    // Once the run thread has ended and FinishRun has decided, with the step
    // count; not called when the run thread could not be created.
    std::function<void(int step)> ended;
};

// Starts the run `engine` was set up for (Setup returned true) and waits for
// its end. Returns FinishRun's outcome, or Failed when the run thread could
// not be created. Only a complete run keeps its grid: a cancelled or failed
// run keeps nothing, even with every step done. The run's messages go to the
// driver while it waits: m_notifyWnd is restored afterwards.
RunOutcome RunAndWait(CFDTD& engine, const RunWatch& watch);
