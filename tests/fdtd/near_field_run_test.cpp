// Whole accurate runs through the engine: the fast path gives the reference
// path's cells at any thread count and pass schedule, across the switch from
// Mur to the near-field boundary; a stop request ends it as any run.
#include <gtest/gtest.h>

#include <string>

#include "engine_test_support.h"
#include "fdtd/near_field_table.h"
#include "fdtd/stepper.h"
#include "random_store.h"

using namespace engine_test;

namespace {

CAParam AccurateSmallCase(int inclination)
{
    CAParam p = SmallCase(inclination);
    p.m_fieldAccuracy = kFieldAccuracyToTheEdge;
    return p;
}

} // namespace

TEST(NearFieldRun, FastPathGivesTheReferenceCellsAcrossTheSwitch)
{
    // The reference run once; the fast ones on 1, 2, 3 and 7 threads with
    // each pass schedule. The run ends 20 steps past the switch.
    Bench ref(AccurateSmallCase(30));
    ASSERT_TRUE(ref.engine.Setup());
    ASSERT_NE(ref.data.m_nearField, nullptr);
    const int steps = ref.data.m_nearField->start + 20;
    ASSERT_GT(ref.data.m_nearField->start, ref.data.m_abcStart + 1);
    ASSERT_LT(steps, ref.param.m_stepCount);
    ref.param.m_stepCount = steps;
    ASSERT_TRUE(ref.engine.Run());
    ASSERT_EQ(ref.engine.m_step, steps);

    const char* names[] = {"two passes", "one pass", "blocks"};
    for (FastPasses passes : {FastPasses::Split, FastPasses::Fused, FastPasses::Blocked})
        for (int threads : {1, 2, 3, 7}) {
            const std::string label = std::string(names[static_cast<int>(passes)]) + ", " + std::to_string(threads) +
                                      " threads";
            Bench fast(AccurateSmallCase(30));
            ASSERT_TRUE(fast.engine.Setup());
            fast.engine.m_kernelPath = KernelPath::Fast;
            fast.engine.m_threadLimit = threads;
            fast.engine.m_fastPasses = passes;
            fast.param.m_stepCount = steps;
            ASSERT_TRUE(fast.engine.Run()) << label;
            EXPECT_EQ(fast.engine.m_step, steps) << label;
            EXPECT_TRUE(SameCells(fast.data, ref.data))
                << label << ": first difference at " << Where(ref.param, FirstDifference(fast.data, ref.data));
        }
}

TEST(NearFieldRun, ReferenceWorkersGiveTheRunThreadsCells)
{
    Bench alone(AccurateSmallCase(60));
    Bench workers(AccurateSmallCase(60));
    workers.param.m_useWorkers = true;
    ASSERT_TRUE(alone.engine.Setup());
    ASSERT_TRUE(workers.engine.Setup());
    const int steps = alone.data.m_nearField->start + 10;
    alone.param.m_stepCount = workers.param.m_stepCount = steps;
    ASSERT_TRUE(alone.engine.Run());
    ASSERT_TRUE(workers.engine.Run());
    EXPECT_EQ(workers.engine.m_step, steps);
    EXPECT_TRUE(SameCells(alone.data, workers.data))
        << "first difference at " << Where(alone.param, FirstDifference(alone.data, workers.data));
}

TEST(NearFieldRun, DiffersFromAStandardRunFromTheSwitchOn)
{
    // Up to the switch an accurate run's cells are a standard run's (Mur
    // from the same start); a step more, and they differ.
    const int start = [] {
        Bench b(AccurateSmallCase(30));
        EXPECT_TRUE(b.engine.Setup());
        return b.data.m_nearField ? b.data.m_nearField->start : 0;
    }();
    ASSERT_GT(start, 0);
    for (const int steps : {start, start + 1}) {
        Bench standard(SmallCase(30));
        Bench accurate(AccurateSmallCase(30));
        ASSERT_TRUE(standard.engine.Setup());
        ASSERT_TRUE(accurate.engine.Setup());
        standard.param.m_stepCount = accurate.param.m_stepCount = steps;
        ASSERT_TRUE(standard.engine.Run());
        ASSERT_TRUE(accurate.engine.Run());
        EXPECT_EQ(SameCells(standard.data, accurate.data), steps == start) << steps << " steps";
    }
}
