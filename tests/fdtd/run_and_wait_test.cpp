// A run started and waited for on the starter's thread: the outcome, which
// runs keep their grid, the step reports, the cancel request passed on, and
// the owner window given back afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine_test_support.h"
#include "fdtd/run_and_wait.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {

TEST(RunAndWait, OutcomeGridAndReports)
{
    struct Case {
        const char* what;
        bool watchSteps;      // a progress hook is given
        int cancelAt;         // cancel asked once this step is reported; 0: from the start; -1: never
        bool launchFails;     // the run thread cannot be created
        RunOutcome outcome;
        bool gridKept;
        bool ended;           // the end hook is called
    } cases[] = {
        {"to its end", true, -1, false, RunOutcome::Complete, true, true},
        {"to its end, steps unwatched", false, -1, false, RunOutcome::Complete, true, true},
        {"cancel asked after step 4", true, 4, false, RunOutcome::Cancelled, false, true},
        // Whether or not every step ran before the request was seen, the
        // run keeps nothing.
        {"cancel asked from the start, steps unwatched", false, 0, false, RunOutcome::Cancelled, false, true},
        {"no run thread", true, -1, true, RunOutcome::Failed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(SmallCase());
        ASSERT_TRUE(b.engine.Setup());
        b.param.m_stepCount = 12;

        std::atomic<bool> asked{c.cancelAt == 0};
        std::vector<int> reported;
        std::vector<int> ends;
        RunWatch watch;
        watch.poll = std::chrono::milliseconds(5);
        if (c.cancelAt >= 0)
            watch.cancelRequested = [&asked] { return asked.load(); };
        if (c.watchSteps)
            watch.progress = [&](int step) {
                reported.push_back(step);
                if (step >= c.cancelAt && c.cancelAt > 0)
                    asked = true;
            };
        watch.ended = [&ends](int step) { ends.push_back(step); };

        if (c.launchFails)
            InjectThreadLaunchFailures(0, 1);
        const RunOutcome outcome = RunAndWait(b.engine, watch);
        InjectThreadLaunchFailures(0, 0);

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(b.data.m_grid != nullptr, c.gridKept);
        EXPECT_FALSE(b.engine.m_running);
        EXPECT_FALSE(b.engine.m_runThread.joinable());
        EXPECT_FALSE(b.engine.m_cancel);
        // The run's messages went to the driver, and the owner window is
        // the engine's again.
        EXPECT_EQ(b.engine.m_notifyWnd, &b.notify);
        EXPECT_TRUE(b.notify.Ids().empty());
        if (c.ended) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0], b.engine.m_step);
        } else {
            EXPECT_TRUE(ends.empty());
        }
        if (c.outcome == RunOutcome::Complete) {
            EXPECT_EQ(b.engine.m_step, 12);
        }
        if (c.watchSteps && !c.launchFails) {
            // One report per step, in order, the last with the final count.
            ASSERT_EQ(reported.size(), static_cast<size_t>(b.engine.m_step));
            for (size_t n = 1; n < reported.size(); ++n)
                EXPECT_LE(reported[n - 1], reported[n]);
            EXPECT_EQ(reported.back(), b.engine.m_step);
        } else {
            EXPECT_TRUE(reported.empty());
        }
    }
}

TEST(RunAndWait, ACancelWithEveryStepDoneKeepsNothing)
{
    // The request lands after the last step's report: FinishRun would keep
    // the grid, the driver releases it.
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 6;
    RunWatch watch;
    watch.progress = [&b](int step) {
        if (step == 6)
            b.engine.m_cancel = true;
    };
    EXPECT_EQ(RunAndWait(b.engine, watch), RunOutcome::Cancelled);
    EXPECT_EQ(b.engine.m_step, 6);
    EXPECT_EQ(b.data.m_grid, nullptr);
}

TEST(RunAndWait, ARunWhoseWorkersCannotStartFails)
{
    if (UsableProcessors().size() < 2)
        GTEST_SKIP() << "one processor: the fast path starts no threads";
    Bench b(SmallCase());
    b.engine.m_kernelPath = KernelPath::Fast;
    b.engine.m_threadLimit = 2;
    ASSERT_TRUE(b.engine.Setup());
    std::vector<int> ends;
    RunWatch watch;
    watch.ended = [&ends](int step) { ends.push_back(step); };
    InjectThreadLaunchFailures(1, 100); // the run thread starts, no slice worker does
    const RunOutcome outcome = RunAndWait(b.engine, watch);
    InjectThreadLaunchFailures(0, 0);
    EXPECT_EQ(outcome, RunOutcome::Failed);
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(b.data.m_grid, nullptr);
}

} // namespace
