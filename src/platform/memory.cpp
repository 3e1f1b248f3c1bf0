#include "platform/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
#if defined(__linux__)
// The whole pages inside [p, p + bytes): false when there is none.
bool InnerPages(void* p, size_t bytes, void*& start, size_t& length)
{
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t lo = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t hi = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
    if (hi <= lo)
        return false;
    start = reinterpret_cast<void*>(lo);
    length = hi - lo;
    return true;
}
#endif
} // namespace

void* MapZeroPages(size_t bytes)
{
#if defined(__linux__)
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#else
    (void)bytes;
    return nullptr;
#endif
}

void UnmapPages(void* p, size_t bytes)
{
#if defined(__linux__)
    if (p)
        ::munmap(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

void AdviseHugePages(void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    void* start;
    size_t length;
    if (InnerPages(p, bytes, start, length))
        (void)::madvise(start, length, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void ReleasePages(void* p, size_t bytes)
{
#if defined(__linux__)
    void* start;
    size_t length;
    if (InnerPages(p, bytes, start, length))
        (void)::madvise(start, length, MADV_DONTNEED);
#else
    (void)p;
    (void)bytes;
#endif
}
