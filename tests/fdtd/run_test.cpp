// The time loop and the dipole source: the source values, the order of the
// operations in a step, the mirror symmetry of a computed case, and the run
// interface (progress, completion, cancel, stop, start failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "engine_test_support.h"
#include "fdtd/stepper.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {
void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Every component compares equal to 0 (the source of step 0 writes −0).
bool AllZero(const CAData& d)
{
    return std::all_of(d.m_grid, d.m_grid + d.m_cellCount, [](const FieldCell& c) {
        return c.ex == 0 && c.ey == 0 && c.ez == 0 && c.hx == 0 && c.hy == 0 && c.hz == 0;
    });
}

// The E components tangential to the six faces.
template <typename F>
void ForEachTangentialE(CAData& d, int nx, int ny, int nz, F f)
{
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) {
                FieldCell& c = d.Cell(i, j, k);
                const bool x = i == 0 || i == nx, y = j == 0 || j == ny, z = k == 0 || k == nz;
                if (i < nx && (y || z))
                    f(c.ex, 0);
                if (j < ny && (x || z))
                    f(c.ey, 1);
                if (k < nz && (x || y))
                    f(c.ez, 2);
            }
}
} // namespace

TEST(TimeLoop, SourceAmplitudeAndValueOfTheDefaultCase)
{
    Bench b(DefaultCase());
    ASSERT_TRUE(b.engine.Setup());
    EXPECT_EQ(b.engine.SourceAmplitude(), 8.885768f);
    EXPECT_EQ(b.engine.SourceValue(0), 0.0f);
    EXPECT_EQ(b.engine.SourceValue(1), 4.789006e-4f);
}

TEST(TimeLoop, SourceOverwritesTwelveComponents)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    CAData& d = b.data;
    const int i = b.param.m_dipoleX, j = b.param.m_dipoleY, k = b.param.m_dipoleZ;
    ASSERT_EQ(k, 8);
    const LevelCoefficients c0 = d.m_levelCoef[k], c1 = d.m_levelCoef[k + 1];
    ASSERT_NE(c0.cbX, c1.cbX); // Snow 0 below, Snow 0/1 interface above: the levels differ
    // Values there before are replaced, not added to.
    for (int n = 0; n < d.m_cellCount; ++n)
        d.m_grid[n] = {9, 9, 9, 9, 9, 9};
    const float S = 0.75f, C = 0.25f;
    b.engine.ApplySource(S, C);
    EXPECT_EQ(d.Cell(i, j, k).ex, -S * c0.cbX);
    EXPECT_EQ(d.Cell(i, j, k).ey, (S - C) * c0.cbY);
    EXPECT_EQ(d.Cell(i, j, k).ez, C * c0.cbZ);
    EXPECT_EQ(d.Cell(i, j + 1, k).ex, S * c0.cbX);
    EXPECT_EQ(d.Cell(i, j + 1, k).ez, -C * c0.cbZ);
    EXPECT_EQ(d.Cell(i + 1, j, k).ey, -(S + C) * c0.cbY);
    EXPECT_EQ(d.Cell(i + 1, j, k).ez, C * c0.cbZ);
    EXPECT_EQ(d.Cell(i + 1, j + 1, k).ez, -C * c0.cbZ);
    EXPECT_EQ(d.Cell(i, j, k + 1).ex, -S * c1.cbX);
    EXPECT_EQ(d.Cell(i, j, k + 1).ey, (S + C) * c1.cbY);
    EXPECT_EQ(d.Cell(i, j + 1, k + 1).ex, S * c1.cbX);
    EXPECT_EQ(d.Cell(i + 1, j, k + 1).ey, (C - S) * c1.cbY);
    int untouched = 0;
    for (int n = 0; n < d.m_cellCount; ++n) {
        const FieldCell& c = d.m_grid[n];
        for (float v : {c.ex, c.ey, c.ez, c.hx, c.hy, c.hz})
            untouched += v == 9.0f;
    }
    EXPECT_EQ(untouched, 6 * d.m_cellCount - 12);
}

TEST(TimeLoop, SourceTermsFollowTheInclination)
{
    // After two steps the twelve components hold the source of step 1
    // (the H update and no boundary came after it).
    const struct {
        int inclination;
        bool sZero; // the loops around z vanish
    } cases[] = {{0, true}, {30, false}, {90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inclination);
        Bench b(SmallCase(c.inclination));
        ASSERT_TRUE(b.engine.Setup());
        ASSERT_GT(b.data.m_abcStart, 1);
        b.param.m_stepCount = 2;
        ASSERT_TRUE(b.engine.Run());
        const float A = b.engine.SourceAmplitude();
        const double theta = b.param.m_inclinationRad;
        const float s = b.engine.SourceValue(1);
        const float C = s * (static_cast<float>(std::cos(theta)) * A);
        const float S = s * (static_cast<float>(std::sin(theta)) * A);
        const int i = b.param.m_dipoleX, j = b.param.m_dipoleY, k = b.param.m_dipoleZ;
        const LevelCoefficients c0 = b.data.m_levelCoef[k], c1 = b.data.m_levelCoef[k + 1];
        CAData& d = b.data;
        EXPECT_EQ(d.Cell(i, j, k).ex, -S * c0.cbX);
        EXPECT_EQ(d.Cell(i, j, k).ey, (S - C) * c0.cbY);
        EXPECT_EQ(d.Cell(i + 1, j + 1, k).ez, -C * c0.cbZ);
        EXPECT_EQ(d.Cell(i + 1, j, k + 1).ey, (C - S) * c1.cbY);
        EXPECT_EQ(d.Cell(i, j, k).ex == 0.0f, c.sZero);
        EXPECT_NE(C, 0.0f); // even at 90° cos θ of the single-precision angle is not 0
        if (c.inclination == 90) {
            EXPECT_LT(std::fabs(C), std::fabs(S) * 1e-6f);
        }
    }
}

TEST(TimeLoop, StepZeroLeavesTheGridZero)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 1;
    ASSERT_TRUE(b.engine.Run());
    EXPECT_EQ(b.engine.m_step, 1);
    EXPECT_TRUE(AllZero(b.data));
}

namespace {
// Random values everywhere inside the box except the tangential E of the
// faces, which keep the 0 they were allocated with.
void SeedInterior(Bench& b)
{
    const int nx = b.param.m_xCells, ny = b.param.m_yCells, nz = b.param.m_zCells;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) {
                FieldCell& c = b.data.Cell(i, j, k);
                c.ex = i < nx ? u(gen) : 0;
                c.ey = j < ny ? u(gen) : 0;
                c.ez = k < nz ? u(gen) : 0;
                c.hx = j < ny && k < nz ? u(gen) : 0;
                c.hy = i < nx && k < nz ? u(gen) : 0;
                c.hz = i < nx && j < ny ? u(gen) : 0;
            }
    ForEachTangentialE(b.data, nx, ny, nz, [](float& v, int) { v = 0; });
}
} // namespace

TEST(TimeLoop, BoundaryWorksOnlyAfterItsStartStep)
{
    // Steps 0 … abcStart leave the tangential E at 0 even with a field next
    // to every face; step abcStart + 1 sets it on all six faces.
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        Bench b(SmallCase());
        ASSERT_TRUE(b.engine.Setup());
        SeedInterior(b);
        b.param.m_stepCount = b.data.m_abcStart + 1 + extra;
        ASSERT_TRUE(b.engine.Run());
        const int nx = b.param.m_xCells, ny = b.param.m_yCells, nz = b.param.m_zCells;
        int nonZero = 0;
        ForEachTangentialE(b.data, nx, ny, nz, [&](float& v, int) { nonZero += v != 0.0f; });
        if (extra == 0) {
            EXPECT_EQ(nonZero, 0);
        } else {
            EXPECT_NE(b.data.Cell(0, 5, 5).ey, 0.0f);
            EXPECT_NE(b.data.Cell(nx, 5, 5).ez, 0.0f);
            EXPECT_NE(b.data.Cell(5, 0, 5).ex, 0.0f);
            EXPECT_NE(b.data.Cell(5, ny, 5).ez, 0.0f);
            EXPECT_NE(b.data.Cell(5, 5, 0).ex, 0.0f);
            EXPECT_NE(b.data.Cell(5, 5, nz).ey, 0.0f);
        }
    }
}

TEST(TimeLoop, AStepIsSnapshotEUpdateSourceEBoundaryHUpdateHBoundary)
{
    Bench run(SmallCase(30));
    Bench byHand(SmallCase(30));
    for (Bench* b : {&run, &byHand}) {
        ASSERT_TRUE(b->engine.Setup());
        SeedInterior(*b);
        b->param.m_stepCount = b->data.m_abcStart + 3;
    }
    ASSERT_TRUE(run.engine.Run());

    CFDTD& e = byHand.engine;
    const float A = e.SourceAmplitude();
    const float Ac = static_cast<float>(std::cos(byHand.param.m_inclinationRad)) * A;
    const float As = static_cast<float>(std::sin(byHand.param.m_inclinationRad)) * A;
    for (int n = 0; n < byHand.param.m_stepCount; ++n) {
        const bool abc = n > byHand.data.m_abcStart;
        const float s = e.SourceValue(n);
        if (abc)
            e.SaveFaceHistory();
        e.UpdateE();
        e.ApplySource(s * As, s * Ac);
        if (abc)
            e.ApplyBoundaryE();
        e.UpdateH();
        if (abc)
            e.ApplyBoundaryH();
    }
    EXPECT_TRUE(SameCells(run.data, byHand.data));
}

TEST(TimeLoop, ComputedFieldIsMirrorSymmetricAboutTheDipole)
{
    // The dipole's moment lies in the plane y = dipoleY + ½ (the centre of
    // its cell): Hx and Hz are even about that plane, Hy is odd.
    for (int inclination : {0, 40}) {
        SCOPED_TRACE(inclination);
        Bench b(SmallCase(inclination));
        ASSERT_TRUE(b.engine.Setup());
        ASSERT_TRUE(b.engine.Run());
        ASSERT_EQ(b.engine.m_step, b.param.m_stepCount);
        const int nx = b.param.m_xCells, ny = b.param.m_yCells, nz = b.param.m_zCells;
        ASSERT_EQ(2 * b.param.m_dipoleY + 1, ny);
        float peak = 0;
        for (int n = 0; n < b.data.m_cellCount; ++n) {
            const FieldCell& c = b.data.m_grid[n];
            peak = std::max({peak, std::fabs(c.hx), std::fabs(c.hy), std::fabs(c.hz)});
        }
        ASSERT_GT(peak, 0.0f);
        const float tol = peak * 1e-6f;
        float worst = 0;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j)
                for (int k = 0; k <= nz; ++k) {
                    const FieldCell& c = b.data.Cell(i, j, k);
                    if (j < ny) { // hx, hz at y = j + ½ mirror to ny − 1 − j
                        const FieldCell& m = b.data.Cell(i, ny - 1 - j, k);
                        worst = std::max({worst, std::fabs(c.hx - m.hx), std::fabs(c.hz - m.hz)});
                    }
                    const FieldCell& m = b.data.Cell(i, ny - j, k); // hy at y = j
                    worst = std::max(worst, std::fabs(c.hy + m.hy));
                }
        EXPECT_LE(worst, tol) << "peak " << peak;
    }
}

// ---- the run interface, on the run thread ----

TEST(RunControl, ProgressAfterEveryStepThenDone)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 12;
    std::atomic<int> lastSeen{-1};
    bool ordered = true;
    b.notify.hook = [&](uint32_t id, size_t count) {
        if (id == WM_RUN_PROGRESS) {
            ordered &= b.engine.m_step == static_cast<int>(count);
            lastSeen = b.engine.m_step.load();
        }
    };
    ASSERT_TRUE(b.engine.StartRun());
    EXPECT_TRUE(b.engine.m_timer.active);
    EXPECT_EQ(b.engine.m_timer.frequency, kPerformanceFrequency);
    b.notify.WaitForDone();
    b.engine.JoinRunThread();
    EXPECT_FALSE(b.engine.m_running);
    const std::vector<uint32_t> ids = b.notify.Ids();
    ASSERT_EQ(ids.size(), 13u);
    EXPECT_EQ(b.notify.Count(WM_RUN_PROGRESS), 12u);
    EXPECT_EQ(ids.back(), WM_RUN_DONE);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lastSeen, 12);
    EXPECT_EQ(b.engine.m_step, 12);
    EXPECT_FALSE(b.engine.m_stoppedEvent.TryWait());
}

TEST(RunControl, CancelEndsTheRunAfterTheCurrentStep)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    // Cancel pressed while step 3 (counted from 0) ends: that step completes,
    // m_step becomes 4 and the next step does not begin.
    b.notify.hook = [&](uint32_t id, size_t count) {
        if (id == WM_RUN_PROGRESS && count == 4)
            b.engine.m_cancel = true;
    };
    ASSERT_TRUE(b.engine.StartRun());
    b.notify.WaitForDone();
    b.engine.JoinRunThread();
    EXPECT_EQ(b.engine.m_step, 4);
    EXPECT_LT(b.engine.m_step, b.param.m_stepCount);
    EXPECT_EQ(b.notify.Count(WM_RUN_PROGRESS), 4u);
    EXPECT_EQ(b.notify.Ids().back(), WM_RUN_DONE);
    EXPECT_TRUE(b.engine.m_cancel); // cleared by run control, not by the run
    EXPECT_FALSE(b.engine.m_stoppedEvent.TryWait());
}

TEST(RunControl, StopAndWaitEndsARunningCalculation)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    // The run holds in its third progress message until the stop request
    // is there, so the request lands mid-run for sure.
    std::atomic<bool> reached{false};
    b.notify.hook = [&](uint32_t id, size_t count) {
        if (id == WM_RUN_PROGRESS && count == 3) {
            reached = true;
            WaitUntil(b.engine.m_stopRequest);
        }
    };
    ASSERT_TRUE(b.engine.StartRun());
    WaitUntil(reached);
    b.engine.StopAndWait();
    EXPECT_FALSE(b.engine.m_running);
    EXPECT_FALSE(b.engine.m_runThread.joinable());
    EXPECT_EQ(b.engine.m_step, 3);
    EXPECT_EQ(b.notify.Count(WM_RUN_PROGRESS), 3u);
    EXPECT_EQ(b.notify.Ids().back(), WM_RUN_DONE);
    EXPECT_FALSE(b.engine.m_stopRequest); // the run clears it
    EXPECT_TRUE(b.engine.m_stoppedEvent.TryWait());
}

TEST(RunControl, StopRequestWhileTheRunEnds)
{
    // A request that arrives while the completion is being posted is still
    // answered with the stopped event.
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 3;
    std::atomic<bool> reached{false};
    b.notify.hook = [&](uint32_t id, size_t) {
        if (id == WM_RUN_DONE) {
            reached = true;
            WaitUntil(b.engine.m_stopRequest);
        }
    };
    ASSERT_TRUE(b.engine.StartRun());
    WaitUntil(reached);
    b.engine.StopAndWait();
    EXPECT_EQ(b.engine.m_step, 3);
    EXPECT_TRUE(b.engine.m_stoppedEvent.TryWait());
    EXPECT_FALSE(b.engine.m_stopRequest);
}

TEST(RunControl, StopAndWaitReturnsWhenNothingRuns)
{
    Bench b(SmallCase());
    b.engine.StopAndWait(); // never started
    ASSERT_TRUE(b.engine.Setup());
    b.param.m_stepCount = 2;
    ASSERT_TRUE(b.engine.StartRun());
    b.notify.WaitForDone();
    // Finished or finishing: the wait is for the thread, not for an event
    // that nobody will set.
    b.engine.StopAndWait();
    EXPECT_FALSE(b.engine.m_running);
    EXPECT_FALSE(b.engine.m_runThread.joinable());
    EXPECT_EQ(b.engine.m_step, 2);
}

TEST(RunControl, ASecondRunAfterTheFirst)
{
    Bench b(SmallCase());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(b.engine.Setup());
        b.param.m_stepCount = 3;
        b.engine.m_cancel = true; // left over: the start clears it
        ASSERT_TRUE(b.engine.StartRun());
        b.engine.JoinRunThread();
        EXPECT_EQ(b.engine.m_step, 3);
    }
    EXPECT_EQ(b.notify.Count(WM_RUN_DONE), 2u);
}

TEST(RunControl, StartFailsCleanlyWhenTheRunThreadCannotBeCreated)
{
    Bench b(SmallCase());
    ASSERT_TRUE(b.engine.Setup());
    InjectThreadLaunchFailures(0, 1);
    const bool started = b.engine.StartRun();
    InjectThreadLaunchFailures(0, 0);
    EXPECT_FALSE(started);
    EXPECT_FALSE(b.engine.m_running);
    EXPECT_FALSE(b.engine.m_runThread.joinable());
    EXPECT_FALSE(b.engine.m_timer.active);
    EXPECT_TRUE(b.notify.Ids().empty());
    // And the engine can start afterwards.
    b.param.m_stepCount = 2;
    ASSERT_TRUE(b.engine.StartRun());
    b.engine.JoinRunThread();
    EXPECT_EQ(b.engine.m_step, 2);
}

TEST(RunControl, DestroyingTheEngineEndsItsRun)
{
    CAParam param = SmallCase();
    CAData data;
    RecordingNotify notify;
    data.m_param = &param;
    {
        CFDTD engine;
        engine.m_param = &param;
        engine.m_data = &data;
        engine.m_notifyWnd = &notify;
        engine.m_kernelPath = KernelPath::Reference;
        ASSERT_TRUE(engine.Setup());
        std::atomic<bool> reached{false};
        notify.hook = [&](uint32_t id, size_t count) {
            if (id == WM_RUN_PROGRESS && count == 2) {
                reached = true;
                WaitUntil(engine.m_stopRequest);
            }
        };
        ASSERT_TRUE(engine.StartRun());
        WaitUntil(reached);
    } // the destructor asks the run to stop and joins it
    EXPECT_EQ(notify.Count(WM_RUN_PROGRESS), 2u);
    EXPECT_EQ(notify.Ids().back(), WM_RUN_DONE);
}

TEST(RunControl, FastPathGivesTheReferenceCells)
{
    // A whole run from the zero grid, with the source and the boundary's
    // start step, in each way of passing over the field.
    Bench ref(SmallCase(40));
    RunToEnd(ref);
    for (FastPasses passes : {FastPasses::Split, FastPasses::Fused, FastPasses::Blocked})
        for (int threads : {1, 2, 5}) {
            Bench fast(SmallCase(40));
            fast.engine.m_kernelPath = KernelPath::Fast;
            fast.engine.m_threadLimit = threads;
            fast.engine.m_fastPasses = passes;
            RunToEnd(fast);
            EXPECT_TRUE(SameCells(ref.data, fast.data))
                << "passes " << static_cast<int>(passes) << ", " << threads << " threads";
        }
}

TEST(RunControl, FastPathStartFailureIsAFailedRun)
{
    if (UsableProcessors().size() < 2)
        GTEST_SKIP() << "one processor: the fast path starts no threads";
    Bench b(SmallCase());
    b.engine.m_kernelPath = KernelPath::Fast;
    b.engine.m_threadLimit = 2;
    ASSERT_TRUE(b.engine.Setup());
    ExpectFailedStart(b, 1, 100); // the run thread starts, no slice worker does
}
