#pragma once
// The processor: the spin-wait hint and what vector instructions it offers.

// Tells the processor that the caller is spinning on a memory word (the
// pause instruction on x86); does nothing elsewhere.
void CpuRelax();

// Vector instruction sets the processor and the system let programs use.
struct CpuVectorSupport {
    bool avx2 = false;    // AVX2 (x86-64)
    bool avx512 = false;  // AVX-512 foundation (x86-64)
};
CpuVectorSupport DetectCpuVectorSupport();
