// The portable build of the fast kernels, and the choice among the builds.
#if defined(__GNUC__) && !defined(__clang__)
// At -O2 g++ vectorises only loops whose trip count it knows; these rows are
// as long as the grid is high. No contraction, no fast-math is implied.
#pragma GCC optimize("vect-cost-model=dynamic")
#endif
#define TM_KERNEL_NS portable_kernels
#define TM_KERNEL_NAME "portable"
#include "fdtd/fast/kernels_body.inc"

#include "platform/cpu.h"

// In fast_kernels_avx2.cpp and fast_kernels_avx512.cpp: null when the build
// has no such variant. Called only once the processor is known to offer it.
const FastKernelSet* Avx2FastKernelSet();
const FastKernelSet* Avx512FastKernelSet();

namespace {
const CpuVectorSupport& Cpu()
{
    static const CpuVectorSupport support = DetectCpuVectorSupport();
    return support;
}
} // namespace

const FastKernelSet* FastKernels(FastKernelVariant variant)
{
    switch (variant) {
    case FastKernelVariant::Portable:
        return &portable_kernels::kKernels;
    case FastKernelVariant::Avx2:
        return Cpu().avx2 ? Avx2FastKernelSet() : nullptr;
    case FastKernelVariant::Avx512:
        return Cpu().avx512 ? Avx512FastKernelSet() : nullptr;
    }
    return nullptr;
}

FastKernelVariant PreferredFastKernels()
{
    // Chosen by measurement (bench_engine --variant all), not by width: on
    // the default grid the 512-bit build stepped about 10 % faster than the
    // 256-bit one on one thread and 4-6 % on 4 and 16, which in turn beat
    // the 128-bit portable build by 20 %.
    for (FastKernelVariant v : {FastKernelVariant::Avx512, FastKernelVariant::Avx2})
        if (FastKernels(v))
            return v;
    return FastKernelVariant::Portable;
}

std::vector<FastKernelVariant> AvailableFastKernels()
{
    std::vector<FastKernelVariant> v;
    for (FastKernelVariant k : {FastKernelVariant::Portable, FastKernelVariant::Avx2, FastKernelVariant::Avx512})
        if (FastKernels(k))
            v.push_back(k);
    return v;
}
