#pragma once
// How a run ended, in one word for the dialog, the command line and the
// sweep: decided by FinishRun once the run thread has posted its completion
// message, or Refused by the set-up before anything ran.
#include <cstdint>

class CFDTD;

enum class RunOutcome {
    Complete,  // every step ran and nobody asked to stop
    Cancelled, // a cancel request was seen (the grid may still hold every step)
    Failed,    // the run could not start, or the loop ended early without a cancel request
    Refused,   // Setup refused the case and showed why; no step ran
};

// Decides the outcome of the last run of `engine`: with every step run the
// grid is marked valid and m_complete set, otherwise the grid's arrays are
// released and both are cleared; the stopwatch is stopped at `stopCount`
// and the computing time stored in the case; a cancel request is cleared.
// Call it on the starter's thread after WM_RUN_DONE.
RunOutcome FinishRun(CFDTD& engine, int64_t stopCount);

// The message the user is shown for an outcome, or nullptr for a complete
// run and for a refusal (the set-up has shown its own message).
const char* RunOutcomeMessage(RunOutcome outcome);
