// The fast kernels built for AVX-512 (512-bit vectors): this file alone is compiled with
// the instruction set (see CMakeLists.txt), and the run calls into it only
// on a processor that offers it.
#include "fdtd/fast/kernels.h"

#if defined(__AVX512F__)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic") // see fast_kernels.cpp
#endif
#define TM_KERNEL_NS avx512_kernels
#define TM_KERNEL_NAME "avx512"
#include "fdtd/fast/kernels_body.inc"

const FastKernelSet* Avx512FastKernelSet()
{
    return &avx512_kernels::kKernels;
}
#else
const FastKernelSet* Avx512FastKernelSet()
{
    return nullptr;
}
#endif
