// The four workers of a reference run: same cells as the run thread alone,
// a clean end, and a failed start that neither hangs nor leaves anything.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine_test_support.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {
// Four workers are asked for as on a machine with four usable processors.
void UseWorkers(Bench& b)
{
    b.param.m_processorCount = 4;
    b.param.m_useWorkers = true;
}

void ExpectNothingLeft(CFDTD& e)
{
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(e.m_workerDone[w], nullptr) << w;
        EXPECT_EQ(e.m_workers[w].m_startEvent, nullptr) << w;
        EXPECT_FALSE(e.m_workers[w].m_thread.joinable()) << w;
    }
}
} // namespace

TEST(ParallelWorkers, SameCellsAsTheRunThreadAlone)
{
    Bench alone(SmallCase(40));
    Bench workers(SmallCase(40));
    UseWorkers(workers);
    for (Bench* b : {&alone, &workers}) {
        RunToEnd(*b);
    }
    EXPECT_TRUE(SameCells(alone.data, workers.data));
    ExpectNothingLeft(workers.engine);
    // Ideal processors 4, 3, 4, 3: the processor count minus (w mod 2).
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(workers.engine.m_workers[w].m_idealProcessor, 4 - w % 2) << w;
}

TEST(ParallelWorkers, EveryRunHasFreshWorkers)
{
    Bench b(SmallCase());
    UseWorkers(b);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(b.engine.Setup());
        b.param.m_stepCount = 3;
        ASSERT_TRUE(b.engine.StartRun());
        b.engine.JoinRunThread();
        EXPECT_EQ(b.engine.m_step, 3);
        ExpectNothingLeft(b.engine);
    }
}

TEST(ParallelWorkers, CancelAndStopWithWorkers)
{
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "cancel");
        Bench b(SmallCase());
        UseWorkers(b);
        ASSERT_TRUE(b.engine.Setup());
        std::atomic<bool> reached{false};
        b.notify.hook = [&](uint32_t id, size_t count) {
            if (id != WM_RUN_PROGRESS || count != 4)
                return;
            if (!stop) {
                b.engine.m_cancel = true;
                return;
            }
            reached = true;
            while (!b.engine.m_stopRequest)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        ASSERT_TRUE(b.engine.StartRun());
        if (stop) {
            while (!reached)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            b.engine.StopAndWait();
        } else {
            b.engine.JoinRunThread();
        }
        EXPECT_EQ(b.engine.m_step, 4);
        EXPECT_EQ(b.notify.Ids().back(), WM_RUN_DONE);
        EXPECT_EQ(b.engine.m_stoppedEvent.TryWait(), stop);
        ExpectNothingLeft(b.engine);
    }
}

TEST(ParallelWorkers, FailedWorkerStartEndsTheRunAsAFailure)
{
    // Launch 1 is the run thread, launches 2 … 5 the workers 0 … 3.
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        Bench b(SmallCase());
        UseWorkers(b);
        ASSERT_TRUE(b.engine.Setup());
        // Run control sees a completion with no steps: "Running the
        // simulation failed."; a closing dialog sees the stopped event.
        ExpectFailedStart(b, 1 + failing, 1);
        EXPECT_FALSE(b.data.m_valid);
        ExpectNothingLeft(b.engine);

        // The same engine runs normally afterwards.
        b.param.m_stepCount = 2;
        ASSERT_TRUE(b.engine.StartRun());
        b.engine.JoinRunThread();
        EXPECT_EQ(b.engine.m_step, 2);
        ExpectNothingLeft(b.engine);
    }
}

TEST(ParallelWorkers, WorkersAreNotUsedWithoutFourProcessors)
{
    // m_useWorkers decides; a reference run without it creates no workers.
    Bench b(SmallCase());
    b.param.m_processorCount = 3;
    b.param.m_useWorkers = false;
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 2;
    InjectThreadLaunchFailures(1, 100); // any worker launch would fail
    ASSERT_TRUE(b.engine.StartRun());
    b.engine.JoinRunThread();
    InjectThreadLaunchFailures(0, 0);
    EXPECT_EQ(b.engine.m_step, 2);
}
