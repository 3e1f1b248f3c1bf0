/*
 * Maps and unmaps blocks with mmap and gives the kernel advice on ranges inside them. Advice is
 * first narrowed to the whole pages within the range, so data sharing an edge page is not touched.
 * The parallel release cuts a large block into parts and runs the plain release on each. Off
 * Linux, mapping yields null and the other calls have no effect.
 */
#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/threads.h"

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
    // The start rounds up and the end down: with 4096-byte pages, p = 5000 and 10000 bytes give
    // 8192 to 12288, one page.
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
    // Reading back as zeros holds for private anonymous memory, such as MapZeroPages gives.
    if (InnerPages(p, bytes, start, length))
        (void)::madvise(start, length, MADV_DONTNEED);
#else
    (void)p;
    (void)bytes;
#endif
}

void ReleasePagesInParallel(void* p, size_t bytes)
{
    // Below this a thread's start costs more than it saves.
    constexpr size_t kPartBytes = size_t{16} << 20;
    constexpr size_t kMaxParts = 4;
    // Parts meet at multiples of this (a huge page, so a page too): no
    // page lies in two parts.
    constexpr uintptr_t kJoin = uintptr_t{2} << 20;
    // One part per full 16 MiB, up to four: 40 MiB makes two, 100 MiB four.
    const size_t parts = std::min(kMaxParts, bytes / kPartBytes);
    if (parts < 2) {
        ReleasePages(p, bytes);
        return;
    }
    const uintptr_t lo = reinterpret_cast<uintptr_t>(p), hi = lo + bytes;
    auto release = [](uintptr_t from, uintptr_t to) {
        if (to > from)
            ReleasePages(reinterpret_cast<void*>(from), to - from);
    };
    std::vector<uintptr_t> joins{lo};
    for (size_t n = 1; n < parts; ++n)
        joins.push_back(std::min(hi, (lo + n * (bytes / parts) + kJoin - 1) / kJoin * kJoin));
    joins.push_back(hi);
    std::vector<std::thread> helpers;
    for (size_t n = 1; n < parts; ++n) {
        const uintptr_t from = joins[n], to = joins[n + 1];
        std::thread helper;
        // When no thread can be started, the calling thread releases that part itself, so no part
        // is skipped.
        if (LaunchThread(helper, [=] { release(from, to); }))
            helpers.push_back(std::move(helper));
        else
            release(from, to);
    }
    release(joins[0], joins[1]); // the first part is the calling thread's
    // Joined before returning, since the caller may then reuse or unmap the block, and destroying
    // a joinable std::thread terminates the process.
    for (std::thread& helper : helpers)
        helper.join();
}
