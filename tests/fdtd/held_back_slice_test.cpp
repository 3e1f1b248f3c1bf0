// The fast path when slices wait long for their neighbours, so that the
// waits sleep and are woken: one slice holding nearly all planes beside two
// of three planes, and twice as many slices as processors (each worker
// losing its processor now and then). Split, fused and blocked passes in
// turn, with the Mur and the near-field boundary, blocks over whole planes
// and in tiles along y (a slice then waits once a tile); the cells must
// agree with the reference's to the last bit after every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "random_store.h"
#include "fdtd/fast/slice_pool.h"
#include "fdtd/fast/stepper.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {

// A move of the run: 0 one half step on its own, -1 the H half with the
// next E half in one pass (when the next half is an H), n > 0 a block of
// n half steps.
constexpr int kHalf = 0, kFused = -1;

void ExpectSameMoves(const CAParam& p, const CAData& start, int slices, const std::vector<int>& planes,
                     const std::vector<int>& moves, int tileRows, FastKernelVariant variant, const std::string& label)
{
    SideBySide both(p, start);

    FastStepper fast(both.param, both.fastStore);
    ASSERT_TRUE(fast.UseKernels(variant)) << label;
    ASSERT_TRUE(fast.Start(slices, UsableProcessors())) << label;
    if (!planes.empty()) {
        ASSERT_TRUE(fast.SetSlicePlanes(planes)) << label;
    }
    fast.SetBlockTileRows(tileRows);
    int half = 0; // the next half step: E of step half / 2, or H when odd
    auto reference = [&](int h) {
        if (h % 2 == 1)
            ReferenceH(both.engine, h / 2);
        else
            ReferenceE(both.engine, h / 2);
    };
    for (size_t m = 0; m < moves.size(); ++m) {
        const int move = moves[m];
        if (move == kHalf) {
            reference(half);
            if (half % 2 == 1)
                fast.StepH(half / 2);
            else
                fast.StepE(half / 2, SourceS(half / 2), SourceC(half / 2));
            ++half;
        } else if (move == kFused) {
            ASSERT_EQ(half % 2, 1) << label << ": a fused pass starts with H";
            const int nE = half / 2 + 1;
            reference(half);
            reference(half + 1);
            fast.StepHE(half / 2, SourceS(nE), SourceC(nE));
            half += 2;
        } else {
            FastHalfStep stages[FastStepper::kMaxBlockStages];
            for (int s = 0; s < move; ++s, ++half) {
                const int n = half / 2;
                stages[s] = {half % 2 == 1, n, SourceS(n), SourceC(n)};
                reference(half);
            }
            fast.StepBlock(stages, move);
        }
        fast.StoreCells();
        const long diff = FirstDifference(both.refStore, both.fastStore);
        ASSERT_EQ(diff, -1) << label << ", tiles of " << tileRows << " rows, move " << m
                            << " ending before half step " << half
                            << ": first difference at " << Where(p, diff);
    }
    fast.Stop();
}

} // namespace

TEST(HeldBackSlices, WaitsThatSleepKeepTheReferenceCells)
{
    const int cores = static_cast<int>(UsableProcessors().size());
    const int crowded = 2 * cores + 1;
    const int nx = std::max(60, 3 * crowded + 2);
    const GridCase cases[] = {{"long", nx, 14, 11, nx / 3, 6, 4}, {"long and wide", nx, 38, 5, nx / 2, 19, 2}};
    // E(0) alone, a fused pass, blocks of 16, 5 and 7 half steps with half
    // steps and fused passes between them; the boundary from step 5 on, the
    // near-field one (in an accurate run) from step 9 on.
    const std::vector<int> moves = {1, kFused, 16, kHalf, kHalf, 5, kHalf, kFused, 7, kHalf, kFused, kHalf, kHalf, kFused, 16};
    const uint64_t sleepsBefore = SlicePool::AwaitSleeps();
    std::mt19937 rng(20261220);
    ForEachRandomCase(
        cases, {5}, {3, crowded}, rng,
        [&](const CAParam& p, const CAData& start, int slices, FastKernelVariant variant, const std::string& label) {
            std::vector<int> planes;
            if (slices == 3)
                planes = {3, p.m_xCells + 1 - 6, 3}; // the middle slice is always late
            for (int tileRows : {0, 1})
                ExpectSameMoves(p, start, slices, planes, moves, tileRows, variant, label);
            return !HasFailure();
        },
        {kStandardRun, 9});
    EXPECT_GT(SlicePool::AwaitSleeps(), sleepsBefore) << "no wait slept: the test did not hold a slice back";
}
