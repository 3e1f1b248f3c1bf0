#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

CpuVectorSupport DetectCpuVectorSupport()
{
    CpuVectorSupport s;
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // The compiler's check also asks the system whether it saves the wide
    // registers (the OS bits of XCR0), not only the processor's cpuid bits.
    __builtin_cpu_init();
    s.avx2 = __builtin_cpu_supports("avx2");
    s.avx512 = __builtin_cpu_supports("avx512f");
#endif
    return s;
}
