#pragma once
// The end of a run as the dialog and the command line both decide it, once
// the run thread has posted its completion message.
#include <cstdint>

class CFDTD;

enum class RunOutcome {
    Complete,  // every step ran and nobody asked to stop
    Cancelled, // a cancel request was seen (the grid may still hold every step)
    Failed,    // the loop ended early without a cancel request
};

// Decides the outcome of the last run of `engine`: with every step run the
// grid is marked valid and m_complete set, otherwise the grid's arrays are
// released and both are cleared; the stopwatch is stopped at `stopCount`
// and the computing time stored in the case; a cancel request is cleared.
// Call it on the starter's thread after WM_RUN_DONE.
RunOutcome FinishRun(CFDTD& engine, int64_t stopCount);

// The message the user is shown for an outcome, or nullptr for a complete run.
const char* RunOutcomeMessage(RunOutcome outcome);
