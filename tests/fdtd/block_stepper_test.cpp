// The fast path in blocks of several half steps per pass against the
// reference kernels: the cells must agree to the last bit after every
// block, for every slice count and kernel build, from a random field, with
// blocks of every length starting with E or with H, the boundary starting
// before and inside a block (a stop request inside a block is in the
// fused pass's suite, with the other ways of passing over the field), with
// whole planes and with the planes split along y into tiles.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "random_store.h"
#include "fdtd/fast/stepper.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {

// Blocks of the given lengths from E of step 0 on, against the reference's
// halves, the cells compared after each block.
void ExpectSameBlocks(const CAParam& p, const CAData& start, int slices, const std::vector<int>& blocks,
                      int tileRows, FastKernelVariant variant, const std::string& label)
{
    SideBySide both(p, start);

    FastStepper fast(both.param, both.fastStore);
    ASSERT_TRUE(fast.UseKernels(variant)) << label;
    ASSERT_TRUE(fast.Start(slices, UsableProcessors())) << label;
    fast.SetBlockTileRows(tileRows);
    int half = 0; // the next half step: E of step half / 2, or H when odd
    for (int length : blocks) {
        FastHalfStep stages[FastStepper::kMaxBlockStages];
        for (int s = 0; s < length; ++s, ++half) {
            const int n = half / 2;
            const bool magnetic = half % 2 == 1;
            stages[s] = {magnetic, n, SourceS(n), SourceC(n)};
            if (magnetic)
                ReferenceH(both.engine, n);
            else
                ReferenceE(both.engine, n);
        }
        fast.StepBlock(stages, length);
        fast.StoreCells();
        const long diff = FirstDifference(both.refStore, both.fastStore);
        ASSERT_EQ(diff, -1) << label << ", tiles of " << tileRows << " rows, block of " << length
                            << " ending before half step " << half << ": first difference at " << Where(p, diff);
    }
    fast.Stop();
}

} // namespace

TEST(BlockedPasses, MatchBitForBitFromARandomField)
{
    const int cores = static_cast<int>(UsableProcessors().size());
    const int wide = 3 * (cores + 1) + 2;
    const GridCase cases[] = {
        {"4x2x2", 4, 2, 2, 1, 0, 0},
        {"23x9x13 low corner", 23, 9, 13, 1, 1, 1},
        {"23x9x13 high corner", 23, 9, 13, 21, 7, 11},
        {"40x7x6 centre", 40, 7, 6, 20, 3, 2},
        {"wide", wide, 5, 4, wide - 2, 2, 1},
    };
    // Odd lengths make the next block start with H; 16 is the longest.
    const std::vector<int> blocks = {1, 8, 3, 16, 2, 5, 7};
    // The boundary from the start, and from step 6 on: inside the block of
    // 16 half steps that begins with E of step 6. A standard run, and an
    // accurate one switching to the near-field boundary at step 9, inside
    // the same block; the blocks after it are made of such steps alone.
    std::mt19937 rng(20261219);
    ForEachRandomCase(
        cases, {-1, 5}, {1, 2, 3, 5, 7, cores + 1}, rng,
        [&](const CAParam& p, const CAData& start, int slices, FastKernelVariant variant, const std::string& label) {
            ExpectSameBlocks(p, start, slices, blocks, 0, variant, label);
            return !HasFailure();
        },
        {kStandardRun, 9});
}

// Tiles along y: as few rows as a block allows (its stages + 2, so a block
// of 16 half steps still has two tiles on 41 cells), an odd height whose
// last tile takes the rows left over, and one tile boundary right at the
// dipole's rows. The blocks start with E and with H, the boundary before
// and inside a block, the near-field boundary inside one.
TEST(BlockedPasses, TilesAlongYMatchBitForBit)
{
    const int cores = static_cast<int>(UsableProcessors().size());
    const GridCase cases[] = {
        {"13x41x5 centre", 13, 41, 5, 6, 20, 2},
        {"9x23x7 low corner", 9, 23, 7, 1, 1, 1},
        {"9x23x7 high corner", 9, 23, 7, 7, 21, 5},
        {"8x12x3 at a tile edge", 8, 12, 3, 4, 4, 1},
    };
    const std::vector<int> blocks = {1, 8, 3, 16, 2, 5, 7};
    std::mt19937 rng(20261221);
    for (int tileRows : {1, 5, 7}) {
        ForEachRandomCase(
            cases, {-1, 5}, {1, 2, 3, cores + 1}, rng,
            [&](const CAParam& p, const CAData& start, int slices, FastKernelVariant variant,
                const std::string& label) {
                ExpectSameBlocks(p, start, slices, blocks, tileRows, variant, label);
                return !HasFailure();
            },
            {kStandardRun, 9});
        if (HasFailure())
            return;
    }
}
