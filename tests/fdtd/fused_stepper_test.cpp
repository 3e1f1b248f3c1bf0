// The fast path with H and E in one pass against the reference kernels: the
// cells must agree to the last bit after every pass, for every slice count
// and kernel build, from a random field, with the boundary starting before
// and during the run, and when a stop request ends the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "random_store.h"
#include "fdtd/fast/stepper.h"
#include "fdtd/stepper.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {

// `steps` steps as E(0), then H(n − 1) with E(n) in one pass, then the last
// H alone, against the reference's halves; the cells compared after each.
void ExpectSamePasses(const CAParam& p, const CAData& start, int slices, int steps, FastKernelVariant variant,
                       const std::string& label)
{
    SideBySide both(p, start);

    FastStepper fast(both.param, both.fastStore);
    ASSERT_TRUE(fast.UseKernels(variant)) << label;
    ASSERT_TRUE(fast.Start(slices, UsableProcessors())) << label;
    auto compare = [&](const char* what, int n) {
        fast.StoreCells();
        const long diff = FirstDifference(both.refStore, both.fastStore);
        EXPECT_EQ(diff, -1) << label << ", " << what << " " << n << ": first difference at " << Where(p, diff);
        return diff == -1;
    };
    ReferenceE(both.engine, 0);
    fast.StepE(0, SourceS(0), SourceC(0));
    if (!compare("E of step", 0))
        return;
    for (int n = 1; n < steps; ++n) {
        ReferenceH(both.engine, n - 1);
        ReferenceE(both.engine, n);
        fast.StepHE(n - 1, SourceS(n), SourceC(n));
        if (!compare("pass into step", n))
            return;
    }
    ReferenceH(both.engine, steps - 1);
    fast.StepH(steps - 1);
    compare("last H of step", steps - 1);
    fast.Stop();
}

} // namespace

TEST(FusedPass, MatchesReferenceBitForBitFromARandomField)
{
    // The smallest grid the fast path takes, the smallest a case may have,
    // dipoles next to the low and high x faces (source on the planes that
    // the fused pass treats specially) and uneven sizes.
    const int cores = static_cast<int>(UsableProcessors().size());
    const int wide = 3 * (cores + 1) + 2;
    const GridCase cases[] = {
        {"4x2x2", 4, 2, 2, 1, 0, 0},
        {"21x21x21 centre", 21, 21, 21, 10, 10, 10},
        {"23x9x13 low corner", 23, 9, 13, 1, 1, 1},
        {"23x9x13 high corner", 23, 9, 13, 21, 7, 11},
        {"24x17x9 uneven", 24, 17, 9, 11, 3, 4},
        {"wide", wide, 5, 4, wide - 2, 2, 1},
    };
    // The boundary from the start, and from step 3 on (the first pass with
    // it carries H without and E with the boundary); a standard run, and an
    // accurate one whose pass into step 4 carries H with Mur and E with the
    // near-field boundary.
    std::mt19937 rng(20261218);
    ForEachRandomCase(
        cases, {-1, 2}, {1, 2, 3, 4, 5, 7, cores + 1}, rng,
        [&](const CAParam& p, const CAData& start, int slices, FastKernelVariant variant, const std::string& label) {
            ExpectSamePasses(p, start, slices, 7, variant, label);
            return !HasFailure();
        },
        {kStandardRun, 4});
}

TEST(FastPasses, RunThroughTheStepperMatchesReferenceAlsoWhenStopped)
{
    // The time loop's calls on the stepper, with two passes a step, one, and
    // blocks of steps (the last one short), to the end and with a stop
    // request seen after the E half of a step (which leaves H of that step
    // undone, as the reference does): for blocks at the first step of the
    // second block and in the middle of one.
    CAParam p = GridOnly(26, 11, 9);
    p.m_dipoleX = 12;
    p.m_dipoleY = 5;
    p.m_dipoleZ = 4;
    std::mt19937 rng(5);
    const int steps = 2 * kBlockSteps + 1;
    const char* names[] = {"two passes", "one pass", "blocks"};
    // Standard runs, and accurate ones switching to the near-field boundary
    // inside the first block.
    for (FastPasses passes : {FastPasses::Split, FastPasses::Fused, FastPasses::Blocked})
        for (int stopAt : {-1, kBlockSteps, kBlockSteps + 2})
            for (int abcStart : {-1, 3})
                for (int threads : {1, 4}) {
                    // An accurate run starts from the standard one's cells.
                    const std::mt19937 before = rng;
                    for (int nearStart : {kStandardRun, kBlockSteps - 1}) {
                        const std::string label = std::string(names[static_cast<int>(passes)]) + ", stop at " +
                                                  std::to_string(stopAt) + ", abcStart " + std::to_string(abcStart) + ", " +
                                                  std::to_string(threads) + " threads" +
                                                  (nearStart == kStandardRun ? "" : ", near field");
                        CAData start;
                        std::mt19937 copy = before;
                        FillRandomStore(p, start, abcStart, nearStart == kStandardRun ? rng : copy);
                        if (nearStart != kStandardRun)
                            start.m_nearField = BuildNearFieldTable(p, nearStart);
                        SideBySide both(p, start);
                        std::atomic<bool> stop{false};
                        auto stepper = StartFastStepper(p, both.fastStore, FastStart::CopyCells, threads, stop,
                                                        PreferredFastKernels(), passes);
                        ASSERT_TRUE(stepper) << label;
                        EXPECT_EQ(stepper->Describe().find("one pass") != std::string::npos,
                                  passes == FastPasses::Fused)
                            << stepper->Describe();
                        EXPECT_EQ(stepper->Describe().find("blocks of") != std::string::npos,
                                  passes == FastPasses::Blocked)
                            << stepper->Describe();
                        for (int n = 0; n < steps; ++n) {
                            ReferenceE(both.engine, n);
                            if (n == stopAt)
                                stop = true;
                            if (!stepper->StepE(n, SourceS(n), SourceC(n)))
                                break;
                            ReferenceH(both.engine, n);
                            ASSERT_TRUE(stepper->StepH(n)) << label;
                        }
                        stepper->Finish();
                        const long diff = FirstDifference(both.refStore, both.fastStore);
                        EXPECT_EQ(diff, -1) << label << ": first difference at " << Where(p, diff);
                    }
                }
}
