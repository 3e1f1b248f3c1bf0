// The end of a run: the outcome, what happens to the grid, the stopwatch and
// the computing time, for every combination of steps run and cancel request.
#include <gtest/gtest.h>

#include <string>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_outcome.h"
#include "platform/threads.h"

TEST(RunOutcome, DecidesGridTimerAndMessage)
{
    struct Case {
        int steps;
        bool cancel;
        RunOutcome outcome;
        bool gridKept;
        const char* message;
    } cases[] = {
        {12, false, RunOutcome::Complete, true, nullptr},
        {7, false, RunOutcome::Failed, false, "Running the simulation failed."},
        {7, true, RunOutcome::Cancelled, false, "The simulation has been cancelled."},
        // Cancel just as the last step completed: the grid holds the result.
        {12, true, RunOutcome::Cancelled, true, "The simulation has been cancelled."},
        {0, false, RunOutcome::Failed, false, "Running the simulation failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + (c.cancel ? " cancelled" : ""));
        CAParam param;
        CAData data;
        data.m_param = &param;
        ASSERT_TRUE(data.AllocateGrid(4, 4, 4));
        param.m_stepCount = 12;
        CFDTD engine;
        engine.m_param = &param;
        engine.m_data = &data;
        engine.m_step = c.steps;
        engine.m_cancel = c.cancel;
        engine.m_complete = !c.gridKept; // the decision overwrites it
        engine.m_timer.active = true;
        engine.m_timer.frequency = kPerformanceFrequency;
        engine.m_timer.startCount = 1000;
        // 125.043217 s later.
        const int64_t stop = 1000 + 125043217 * (kPerformanceFrequency / 1000000);

        const RunOutcome outcome = FinishRun(engine, stop);

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(data.m_valid, c.gridKept);
        EXPECT_EQ(engine.m_complete, c.gridKept);
        EXPECT_EQ(data.m_grid != nullptr, c.gridKept);
        EXPECT_FALSE(engine.m_cancel);
        EXPECT_FALSE(engine.m_timer.active);
        EXPECT_EQ(engine.m_timer.text, "2' 5.04321700\"");
        EXPECT_EQ(param.m_computingTime, "2' 5.043\"");
        if (c.message)
            EXPECT_STREQ(RunOutcomeMessage(outcome), c.message);
        else
            EXPECT_EQ(RunOutcomeMessage(outcome), nullptr);
    }
}
