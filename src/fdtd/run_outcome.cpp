/*
 * Judges a run by its step count and cancel flag, settles grid, timer and case to match, and words
 * the outcome for the user.
 */
#include "fdtd/run_outcome.h"

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"

RunOutcome FinishRun(CFDTD& engine, int64_t stopCount)
{
    CAParam& param = *engine.m_param;
    CAData& data = *engine.m_data;
    const bool complete = engine.m_step == param.m_stepCount;
    if (complete) {
        data.m_valid = true;
        engine.m_complete = true;
    } else {
        data.FreeGrid();
        data.m_valid = false;
        engine.m_complete = false;
    }
    // Must come first: it computes the elapsed time that the next line formats.
    FinishRunTimer(engine.m_timer, stopCount);
    param.m_computingTime = ComputingTimeText(engine.m_timer.elapsed);
    // A cancel outranks completion: with 500 of 500 steps done and m_cancel set, the grid stays
    // marked valid, yet the result is Cancelled.
    if (engine.m_cancel) {
        engine.m_cancel = false;
        return RunOutcome::Cancelled;
    }
    return complete ? RunOutcome::Complete : RunOutcome::Failed;
}

const char* RunOutcomeMessage(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Cancelled:
        return "The simulation has been cancelled.";
    case RunOutcome::Failed:
        return "Running the simulation failed.";
    case RunOutcome::Complete:
    case RunOutcome::Refused:
        break;
    }
    return nullptr;
}
