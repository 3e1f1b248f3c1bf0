#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <unistd.h>

// A block given back in parts by several threads reads as zeros in every
// whole page inside the range, also where two parts meet, and keeps the
// bytes of the pages the range only touches.
TEST(Memory, PagesGivenBackInParallelReadAsZerosExactlyInsideTheRange)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t bytes : {size_t{1} << 20, (size_t{40} << 20) + 12345, size_t{70} << 20}) {
        SCOPED_TRACE(bytes);
        const size_t mapped = bytes + 4 * page;
        auto* block = static_cast<unsigned char*>(MapZeroPages(mapped));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, mapped);
        // A range that starts and ends inside pages.
        unsigned char* from = block + page + 100;
        ReleasePagesInParallel(from, bytes);
        const uintptr_t first = (reinterpret_cast<uintptr_t>(from) + page - 1) / page * page;
        const uintptr_t last = (reinterpret_cast<uintptr_t>(from) + bytes) / page * page;
        size_t wrong = 0;
        for (size_t n = 0; n < mapped; n += 64) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(block + n);
            const unsigned char expected = at >= first && at < last ? 0 : 0xA5;
            wrong += block[n] != expected;
        }
        EXPECT_EQ(wrong, 0u);
        UnmapPages(block, mapped);
    }
}
