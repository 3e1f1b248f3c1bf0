// The fast kernels built for AVX2 (256-bit vectors): this file alone is compiled with
// the instruction set (see CMakeLists.txt), and the run calls into it only
// on a processor that offers it.
#include "fdtd/fast/kernels.h"

#if defined(__AVX2__)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic") // see fast_kernels.cpp
#endif
#define TM_KERNEL_NS avx2_kernels
#define TM_KERNEL_NAME "avx2"
#include "fdtd/fast/kernels_body.inc"

const FastKernelSet* Avx2FastKernelSet()
{
    return &avx2_kernels::kKernels;
}
#else
const FastKernelSet* Avx2FastKernelSet()
{
    return nullptr;
}
#endif
