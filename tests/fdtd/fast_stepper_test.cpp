// The fast path against the reference kernels: the cells must agree to the
// last bit after every step, for every slice count, from a random field, with
// the absorbing boundary active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "random_store.h"
#include "fdtd/fast/stepper.h"
#include "platform/threads.h"

using namespace engine_test;

namespace {

// Runs `steps` steps on both paths from the same store and compares the
// cells after every step; `beforeStep`, when given, runs before each fast step.
void ExpectSameSteps(const CAParam& p, CAData& refStore, int slices, int steps, const std::string& label,
                     const std::function<void(FastStepper&, int)>& beforeStep = {},
                     FastKernelVariant variant = PreferredFastKernels())
{
    CAData fastStore;
    CopyStore(p, refStore, fastStore);
    CAParam param = p;
    CFDTD engine;
    engine.m_param = &param;
    engine.m_data = &refStore;

    FastStepper fast(param, fastStore);
    ASSERT_TRUE(fast.UseKernels(variant)) << label;
    ASSERT_TRUE(fast.Start(slices, UsableProcessors())) << label;
    for (int n = 0; n < steps; ++n) {
        ReferenceStep(engine, n);
        if (beforeStep)
            beforeStep(fast, n);
        fast.StepE(n, SourceS(n), SourceC(n));
        fast.StepH(n);
        fast.StoreCells();
        const long diff = FirstDifference(refStore, fastStore);
        ASSERT_EQ(diff, -1) << label << ", step " << n << ": first difference at " << Where(p, diff);
    }
    fast.Stop();
    fast.Stop(); // idempotent
}

std::string VariantName(FastKernelVariant v)
{
    return FastKernels(v)->name;
}

// The instruction sets the system reports for the processor, from its own
// list (Linux); false when there is no such list.
bool ReportedCpuFlags(bool& avx2, bool& avx512)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0)
            continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        avx2 = avx512 = false;
        for (std::string w; words >> w;) {
            avx2 = avx2 || w == "avx2";
            avx512 = avx512 || w == "avx512f";
        }
        return true;
    }
    return false;
}

} // namespace

TEST(FastStepper, SlicesSplitThePlanesIntoRangesOfAtLeastThree)
{
    // 22 planes: at most 7 slices; asking for more gives 7.
    CAParam p = GridOnly(21, 21, 21);
    CAData store;
    store.AllocateGrid(21, 21, 21);
    const struct {
        int asked, expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {8, 7}, {64, 7}};
    for (const auto& c : cases) {
        FastStepper fast(p, store);
        ASSERT_TRUE(fast.Start(c.asked)) << c.asked;
        EXPECT_EQ(fast.SliceCount(), c.expected) << c.asked;
    }
}

TEST(FastStepper, MatchesReferenceBitForBitFromARandomField)
{
    // Dipoles in the middle, next to the low x faces (source on planes 1, 2)
    // and next to the high ones (planes nx − 2, nx − 1, top levels).
    const GridCase cases[] = {
        {"21x21x21 centre", 21, 21, 21, 10, 10, 10},
        {"23x23x13 low corner", 23, 23, 13, 1, 1, 1},
        {"23x23x13 high corner", 23, 23, 13, 21, 21, 11},
        {"24x17x9 uneven", 24, 17, 9, 11, 3, 4},
    };
    // Every kernel build this processor can run; the boundary from the
    // start, and from step 3 on (steps 0 … 2 without it); a standard run,
    // and an accurate one switching to the near-field boundary at step 4.
    std::mt19937 rng(20240611);
    ForEachRandomCase(
        cases, {-1, 2}, {1, 2, 3, 4, 5, 7, 16}, rng,
        [&](const CAParam& p, const CAData& start, int slices, FastKernelVariant variant, const std::string& label) {
            CAData ref;
            CopyStore(p, start, ref);
            ExpectSameSteps(p, ref, slices, 8, label, {}, variant);
            return !HasFatalFailure();
        },
        {kStandardRun, 4});
}

TEST(FastStepper, MatchesReferenceWhenTheSplitChangesBetweenSteps)
{
    // 24 planes over 4 slices, split anew at random before every step.
    CAParam p = GridOnly(23, 23, 13);
    p.m_dipoleX = 6;
    p.m_dipoleY = 11;
    p.m_dipoleZ = 6;
    std::mt19937 rng(99);
    CAData ref;
    ref.AllocateGrid(23, 23, 13);
    FillTables(ref, 13, rng);
    FillRandomCells(ref, rng);
    ref.m_abcStart = 0;
    ExpectSameSteps(p, ref, 4, 12, "random splits", [&rng](FastStepper& fast, int n) {
        std::vector<int> planes(4, 3);
        for (int left = 24 - 12; left > 0; --left)
            ++planes[std::uniform_int_distribution<size_t>(0, 3)(rng)];
        ASSERT_TRUE(fast.SetSlicePlanes(planes)) << "step " << n;
        EXPECT_EQ(fast.SlicePlanes(), planes);
    });
}

TEST(FastStepper, MatchesReferenceWithMoreSlicesThanProcessors)
{
    // One slice more than the processors the process may use, on a grid
    // wide enough to give each its three planes.
    const int slices = static_cast<int>(UsableProcessors().size()) + 1;
    const int nx = 3 * slices + 1;
    CAParam p = GridOnly(nx, 9, 7);
    p.m_dipoleX = nx / 2;
    p.m_dipoleY = 4;
    p.m_dipoleZ = 3;
    std::mt19937 rng(17);
    for (FastKernelVariant variant : AvailableFastKernels()) {
        CAData ref;
        ref.AllocateGrid(nx, 9, 7);
        FillTables(ref, 7, rng);
        FillRandomCells(ref, rng);
        ref.m_abcStart = 1;
        ExpectSameSteps(p, ref, slices, 4, VariantName(variant), {}, variant);
        if (HasFatalFailure())
            return;
    }
}

TEST(FastKernels, TheRunTakesTheFastestBuildTheProcessorOffers)
{
    const std::vector<FastKernelVariant> available = AvailableFastKernels();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.front(), FastKernelVariant::Portable); // runs anywhere
    CAParam p = GridOnly(21, 21, 21);
    CAData store;
    store.AllocateGrid(21, 21, 21);
    FastStepper fast(p, store);
    EXPECT_EQ(std::string(fast.KernelVariant()), VariantName(PreferredFastKernels()));
#if defined(__x86_64__) && defined(__linux__)
    bool avx2 = false, avx512 = false;
    if (!ReportedCpuFlags(avx2, avx512))
        GTEST_SKIP() << "no processor flags to compare with";
    auto has = [&](FastKernelVariant v) {
        return std::find(available.begin(), available.end(), v) != available.end();
    };
    EXPECT_EQ(has(FastKernelVariant::Avx2), avx2);
    EXPECT_EQ(has(FastKernelVariant::Avx512), avx512);
    // The widest build the processor has (the fastest, by measurement).
    EXPECT_STREQ(fast.KernelVariant(), avx512 ? "avx512" : avx2 ? "avx2" : "portable");
    // A build the processor lacks is refused and the kernels stay.
    if (!avx512) {
        EXPECT_FALSE(fast.UseKernels(FastKernelVariant::Avx512));
        EXPECT_STREQ(fast.KernelVariant(), avx2 ? "avx2" : "portable");
    }
#else
    EXPECT_STREQ(fast.KernelVariant(), "portable");
    EXPECT_FALSE(fast.UseKernels(FastKernelVariant::Avx2));
#endif
}

TEST(FastStepper, RefusesSplitsThatBreakTheRules)
{
    CAParam p = GridOnly(23, 23, 13);
    CAData store;
    store.AllocateGrid(23, 23, 13);
    FastStepper fast(p, store);
    ASSERT_TRUE(fast.Start(3));
    const std::vector<int> before = fast.SlicePlanes();
    const std::vector<std::vector<int>> bad = {
        {12, 12},        // one slice short
        {10, 12, 3, 0},  // one too many
        {2, 11, 11},     // a slice of two planes
        {8, 8, 7},       // 23 planes, not 24
        {9, 9, 9},       // 27
    };
    for (const auto& planes : bad) {
        EXPECT_FALSE(fast.SetSlicePlanes(planes));
        EXPECT_EQ(fast.SlicePlanes(), before);
    }
    EXPECT_TRUE(fast.SetSlicePlanes({3, 18, 3}));
}

TEST(FastStepper, MatchesReferenceOnASetUpCase)
{
    // The real coefficient tables of a small layered case, a random start and
    // the boundary from step 3 on.
    Bench b(SmallCase(30));
    ASSERT_TRUE(b.engine.Setup());
    b.data.m_abcStart = 2;
    std::mt19937 rng(7);
    FillRandomCells(b.data, rng);
    for (int slices : {1, 3, 6}) {
        CAData ref;
        CopyStore(b.param, b.data, ref);
        ExpectSameSteps(b.param, ref, slices, 6, std::to_string(slices) + " slices");
        if (HasFatalFailure())
            return;
    }
}

TEST(FastStepper, RunGivesTheReferenceCells)
{
    // A whole run through the engine: fast path on three slices against the
    // reference kernels on the run thread.
    Bench fast(SmallCase(45));
    Bench ref(SmallCase(45));
    ASSERT_TRUE(fast.engine.Setup());
    ASSERT_TRUE(ref.engine.Setup());
    fast.engine.m_kernelPath = KernelPath::Fast;
    fast.engine.m_threadLimit = 3;
    fast.param.m_stepCount = ref.param.m_stepCount = 60;
    ASSERT_TRUE(fast.engine.Run());
    ASSERT_TRUE(ref.engine.Run());
    EXPECT_EQ(fast.engine.m_step, 60);
    EXPECT_TRUE(SameCells(fast.data, ref.data)) << "first difference at " << FirstDifference(fast.data, ref.data);
}

TEST(FastStepper, ASecondRunWithoutSetUpGoesOnFromTheCellsOfTheFirst)
{
    // Only the run right after the set-up may take the grid for zero.
    Bench fast(SmallCase(30));
    Bench ref(SmallCase(30));
    ASSERT_TRUE(fast.engine.Setup());
    ASSERT_TRUE(ref.engine.Setup());
    fast.engine.m_kernelPath = KernelPath::Fast;
    fast.engine.m_threadLimit = 2;
    fast.param.m_stepCount = ref.param.m_stepCount = 25;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(fast.engine.Run());
        ASSERT_TRUE(ref.engine.Run());
        EXPECT_TRUE(SameCells(fast.data, ref.data)) << "run " << run << ": first difference at "
                                                   << FirstDifference(fast.data, ref.data);
    }
}

TEST(FastStepper, LastStoreOfALargeGridGivesTheReferenceCells)
{
    // Arrays of 4 MB and more are mapped, and the last store gives their
    // pages back as it goes: the cells must come out whole all the same.
    CAParam p = GridOnly(127, 127, 63); // 128 · 128 · 64 nodes: 4 MB a component
    std::mt19937 rng(5);
    CAData ref;
    ref.AllocateGrid(127, 127, 63);
    FillTables(ref, 63, rng);
    FillRandomCells(ref, rng);
    ref.m_abcStart = 0;
    CAData fastStore;
    CopyStore(p, ref, fastStore);
    CFDTD engine;
    engine.m_param = &p;
    engine.m_data = &ref;
    FastStepper fast(p, fastStore);
    ASSERT_TRUE(fast.Start(3));
    for (int n = 0; n < 2; ++n) {
        ReferenceStep(engine, n);
        fast.StepE(n, SourceS(n), SourceC(n));
        fast.StepH(n);
    }
    fast.StoreCells(true);
    fast.Stop();
    const long diff = FirstDifference(ref, fastStore);
    EXPECT_EQ(diff, -1) << Where(p, diff);
}

TEST(FastStepper, WorkerLaunchFailureIsReportedAndNothingHangs)
{
    CAParam p = GridOnly(23, 23, 13);
    CAData store;
    store.AllocateGrid(23, 23, 13);
    // Four slices: slice 0 on the calling thread, three workers launched.
    for (int skip : {0, 1, 2}) {
        FastStepper fast(p, store);
        InjectThreadLaunchFailures(skip, 1);
        EXPECT_FALSE(fast.Start(4)) << "failure after " << skip << " launches";
        InjectThreadLaunchFailures(0, 0);
        fast.Stop();
    }
    // Launching works again afterwards.
    FastStepper fast(p, store);
    EXPECT_TRUE(fast.Start(4));
    EXPECT_EQ(fast.SliceCount(), 4);
}
