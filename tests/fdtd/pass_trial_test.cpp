// The trial that picks how a run passes over the field: the choice from
// its timings, the course of the trial through a run, and the cells, which
// must be the reference's whichever schedule the trial keeps, also when a
// stop request comes during it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine_test_support.h"
#include "random_store.h"
#include "fdtd/pass_choice.h"
#include "fdtd/stepper.h"

using namespace engine_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Seconds per half step of one pass, two blocks of 2 and blocks of 4 in
// each round, the first the fallback unless told.
struct ChoiceCase {
    const char* name;
    std::vector<std::vector<double>> t;
    int fallback;
    int expected;
};

} // namespace

TEST(PassChoice, KeepsAScheduleOnlyWhenItIsClearlyFaster)
{
    const ChoiceCase cases[] = {
        {"blocks of 4 clearly faster", {{1, 0.9, 0.8}, {1, 0.92, 0.79}, {1, 0.9, 0.81}}, 0, 2},
        {"both blocks faster: the faster kept", {{1, 0.8, 0.85}, {1, 0.79, 0.84}, {1, 0.81, 0.86}}, 0, 1},
        {"within the margin", {{1, 0.97, 0.98}, {1, 0.96, 0.97}, {1, 0.97, 0.96}}, 0, 0},
        {"at the margin", {{1, 0.95, 1.1}, {1, 0.95, 1.1}, {1, 0.95, 1.1}}, 0, 1},
        {"slower", {{1, 1.2, 1.3}, {1, 1.1, 1.25}, {1, 1.2, 1.3}}, 0, 0},
        {"noisy: two rounds of five the other way",
         {{1, 0.9, 0.7}, {1, 0.9, 1.2}, {1, 0.9, 0.7}, {1, 0.9, 1.3}, {1, 0.9, 0.7}},
         0,
         1},
        {"one round of five the other way", {{1, 1, 0.7}, {1, 1, 0.7}, {1, 1, 1.2}, {1, 1, 0.7}, {1, 1, 0.7}}, 0, 2},
        {"one round of two the other way", {{1, 1, 0.7}, {1, 1, 1.2}}, 0, 0},
        {"one round", {{1, 0.8, 1}}, 0, 1},
        // The machine slowing down round by round: each round against itself.
        {"drift", {{1, 1, 0.8}, {2, 2, 1.6}, {4, 4, 3.2}}, 0, 2},
        {"blocks the fallback, one pass clearly faster", {{0.7, 0.9, 1}, {0.72, 0.9, 1}, {0.7, 0.92, 1}}, 2, 0},
        {"blocks the fallback, nothing faster", {{1.1, 1.05, 1}, {1.2, 1.1, 1}, {1.1, 1.0, 1}}, 2, 2},
        {"a broken timing", {{1, 0.8, 0.8}, {1, 0.0, 0.8}, {1, 0.8, 0.8}}, 0, 0},
        {"not a number", {{1, 0.8, kNaN}, {1, 0.8, 0.8}, {1, 0.8, 0.8}}, 0, 0},
        {"infinite fallback", {{kInf, 0.8, 0.8}, {1, 0.8, 0.8}, {1, 0.8, 0.8}}, 0, 0},
        {"no rounds", {}, 1, 1},
        {"rounds of other lengths", {{1, 0.8, 0.8}, {1, 0.8}}, 0, 0},
        {"fallback out of range", {{1, 0.8, 0.8}}, 3, 3},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(ChooseSchedule(c.t, c.fallback), c.expected) << c.name;
    // A wider margin takes what the narrow one left.
    EXPECT_EQ(ChooseSchedule({{1, 0.97, 0.98}, {1, 0.96, 0.97}}, 0, 0.98), 1);
}

namespace {

// The cost a test gives each schedule for a half step.
struct Costs {
    double fused, blocks2, blocks4;
    double Of(const PassSchedule& s) const
    {
        if (s.passes == FastPasses::Blocked)
            return s.blockSteps == 2 ? blocks2 : blocks4;
        return fused;
    }
};

struct Recorded {
    std::string schedule;
    int halves;
};

// A Measured run through the stepper as the time loop drives it, the costs
// of its trial from `costs`; the reference alongside. Returns the stepper's
// description at the end and the trial's passes in `passes`.
std::string RunTrial(const CAParam& p, const CAData& start, int threads, const Costs& costs, int stopAt,
                     std::vector<Recorded>& passes, const std::string& label)
{
    SideBySide both(p, start);
    std::atomic<bool> stop{false};
    auto stepper = StartFastStepper(both.param, both.fastStore, FastStart::CopyCells, threads, stop,
                                    PreferredFastKernels(), FastPasses::Measured, kBlockSteps,
                                    [&](const PassSchedule& ran, int halves, double) {
                                        passes.push_back({ScheduleText(ran), halves});
                                        return halves * costs.Of(ran);
                                    });
    EXPECT_TRUE(stepper) << label;
    if (!stepper)
        return {};
    for (int n = 0; n < both.param.m_stepCount; ++n) {
        ReferenceE(both.engine, n);
        if (n == stopAt)
            stop = true;
        if (!stepper->StepE(n, SourceS(n), SourceC(n)))
            break;
        ReferenceH(both.engine, n);
        EXPECT_TRUE(stepper->StepH(n)) << label;
    }
    stepper->Finish();
    const long diff = FirstDifference(both.refStore, both.fastStore);
    EXPECT_EQ(diff, -1) << label << ": first difference at " << Where(p, diff);
    return stepper->Describe();
}

// A grid small enough for a long run, the dipole inside, and a random store
// with the boundary from step `abcStart` on (and the near-field boundary
// from `nearStart` on, unless kStandardRun).
CAParam TrialGrid(int steps)
{
    CAParam p = GridOnly(26, 11, 9);
    p.m_dipoleX = 12;
    p.m_dipoleY = 5;
    p.m_dipoleZ = 4;
    p.m_stepCount = steps;
    return p;
}

void FillTrialStore(const CAParam& p, int abcStart, int nearStart, std::mt19937& rng, CAData& start)
{
    FillRandomStore(p, start, abcStart, rng);
    if (nearStart != kStandardRun)
        start.m_nearField = BuildNearFieldTable(p, nearStart);
}

// The steps a trial needs from its first step on, the last phase's overrun
// included.
constexpr int kTrialSteps = 3 * kTrialRounds * kTrialPhaseSteps + kBlockSteps;

} // namespace

TEST(PassTrial, TriesEachScheduleInTurnThenKeepsTheWinner)
{
    // Each round every schedule once, the order turned by one a round, each
    // for a phase of whole passes covering its steps; after the trial no
    // pass is timed.
    const int abcStart = 10;
    const CAParam p = TrialGrid(2 * (abcStart + 1 + kTrialSteps));
    std::mt19937 rng(31);
    CAData start;
    FillTrialStore(p, abcStart, kStandardRun, rng, start);
    std::vector<Recorded> passes;
    const std::string described = RunTrial(p, start, 2, {1, 0.9, 0.7}, -1, passes, "course");
    EXPECT_NE(described.find("blocks of 4 steps (tried: blocks of 2 steps 0.90x, blocks of 4 steps 0.70x the time "
                             "of one pass)"),
              std::string::npos)
        << described;

    std::vector<Recorded> phases;
    for (const Recorded& r : passes) {
        if (phases.empty() || phases.back().schedule != r.schedule)
            phases.push_back({r.schedule, 0});
        phases.back().halves += r.halves;
    }
    const char* names[] = {"one pass", "blocks of 2 steps", "blocks of 4 steps"};
    ASSERT_EQ(phases.size(), size_t{3 * kTrialRounds});
    for (size_t i = 0; i < phases.size(); ++i) {
        const size_t round = i / 3, at = i % 3;
        EXPECT_EQ(phases[i].schedule, names[(at + round) % 3]) << "phase " << i;
        EXPECT_GE(phases[i].halves, 2 * kTrialPhaseSteps) << "phase " << i;
        EXPECT_LE(phases[i].halves, 2 * kTrialPhaseSteps + 1) << "phase " << i;
    }
}

TEST(PassTrial, RunGivesTheReferenceCellsWhicheverScheduleIsKept)
{
    struct Outcome {
        const char* name;
        Costs costs;
        const char* kept; // the start of what Describe() says after "fast, "
    };
    const Outcome outcomes[] = {
        {"one pass clearly", {1, 1.5, 1.4}, "one pass (tried"},
        {"blocks of 2", {1, 0.7, 0.8}, "blocks of 2 steps (tried"},
        {"blocks of 4", {1, 0.9, 0.6}, "blocks of 4 steps (tried"},
        {"no clear gain", {1, 0.97, 0.98}, "one pass (tried"},
    };
    // The boundary from the start and from a step before the trial would
    // begin; a stop request in the middle of the trial and after it.
    std::mt19937 rng(2026);
    for (int abcStart : {-1, 6})
        for (const Outcome& o : outcomes)
            for (int stopAt : {-1, 30, 2 * kTrialSteps})
                for (int threads : {1, 2, 3}) {
                    const CAParam p = TrialGrid(2 * (std::max(kTrialFirstStep, abcStart + 1) + kTrialSteps) + 3);
                    CAData start;
    FillTrialStore(p, abcStart, kStandardRun, rng, start);
                    const std::string label = std::string(o.name) + ", abcStart " + std::to_string(abcStart) +
                                              ", stop at " + std::to_string(stopAt) + ", " + std::to_string(threads) +
                                              " threads";
                    std::vector<Recorded> passes;
                    const std::string described = RunTrial(p, start, threads, o.costs, stopAt, passes, label);
                    if (stopAt == -1 || stopAt > kTrialSteps + 10)
                        EXPECT_EQ(described.rfind(std::string("fast, ") + o.kept, 0), 0u) << label << ": " << described;
                    else
                        EXPECT_NE(described.find("while the passes are tried"), std::string::npos)
                            << label << ": " << described;
                    if (HasFailure())
                        return;
                }
}

TEST(PassTrial, AccurateRunTriesOnlyBeforeTheNearFieldBoundary)
{
    // The near-field boundary from a step after the trial: the trial runs
    // and the kept schedule then goes on with it; from a step within it (or
    // a run too short for a trial): no trial, one pass throughout.
    const int abcStart = 2;
    const int trialEnd = kTrialFirstStep + kTrialSteps;
    struct Case {
        int steps, nearStart;
        bool trial;
    };
    const Case cases[] = {
        {2 * trialEnd + 6, trialEnd + 2, true},
        {2 * trialEnd + 6, trialEnd - 5, false},
        {2 * trialEnd - 2, kStandardRun, false},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases)
        for (int threads : {1, 3}) {
            const CAParam p = TrialGrid(c.steps);
            CAData start;
    FillTrialStore(p, abcStart, c.nearStart, rng, start);
            const std::string label = std::to_string(c.steps) + " steps, near field from " +
                                      std::to_string(c.nearStart) + ", " + std::to_string(threads) + " threads";
            std::vector<Recorded> passes;
            const std::string described = RunTrial(p, start, threads, {1, 0.8, 0.6}, -1, passes, label);
            if (c.trial)
                EXPECT_EQ(described.rfind("fast, blocks of 4 steps (tried", 0), 0u) << label << ": " << described;
            else
                EXPECT_EQ(described.rfind("fast, one pass, ", 0), 0u) << label << ": " << described;
            EXPECT_EQ(passes.empty(), !c.trial) << label;
            if (HasFailure())
                return;
        }
}

TEST(PassTrial, EngineRunWithoutAChoiceGivesTheReferenceCells)
{
    // The engine's own run with the passes left to the trial (real timings,
    // whichever wins), long enough for the trial to run.
    auto setUp = [](Bench& b) {
        ASSERT_TRUE(b.engine.Setup());
        b.param.m_stepCount = 2 * (std::max(kTrialFirstStep, b.data.m_abcStart + 1) + kTrialSteps) + 2;
    };
    Bench ref(SmallCase(20));
    setUp(ref);
    ASSERT_TRUE(ref.engine.StartRun());
    ref.engine.JoinRunThread();
    ASSERT_EQ(ref.engine.m_step, ref.param.m_stepCount);
    for (int threads : {1, 2, 5}) {
        Bench fast(SmallCase(20));
        fast.engine.m_kernelPath = KernelPath::Fast;
        fast.engine.m_threadLimit = threads;
        setUp(fast);
        ASSERT_TRUE(fast.engine.StartRun());
        fast.engine.JoinRunThread();
        EXPECT_EQ(fast.engine.m_step, fast.param.m_stepCount) << threads << " threads";
        EXPECT_EQ(fast.notify.Count(WM_RUN_PROGRESS), static_cast<size_t>(fast.param.m_stepCount))
            << threads << " threads";
        EXPECT_TRUE(SameCells(ref.data, fast.data)) << threads << " threads";
    }
}
