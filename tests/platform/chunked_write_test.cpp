/*
 * Checks that WriteChunked puts a list of pieces into a file byte for byte, whatever the chunk
 * size, the number of threads and the way to the storage. MemoryFile stands in for the file: it
 * takes writes from several threads, can offer, refuse or fail them, and counts what the tests
 * then assert. BeginDirect switches it to direct writes, which must be aligned, and EndDirect back
 * to cached ones; with a write-back lag, each chunk's move to the storage is started and later
 * waited for. Image supplies a small record and a large block whose border falls on no alignment.
 * The last test runs the same writes on a real file.
 */
#include "platform/chunked_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/archive.h"

namespace fs = std::filesystem;

namespace {
// A file in memory that checks what direct writes need: offsets, lengths
// and buffers aligned.
class MemoryFile : public IPositionalSink {
public:
    // 0 means that direct writes aren't available, and the file stays with cached ones.
    size_t offeredAlign = 0;         // what BeginDirect answers
    bool refuseDirectWrites = false; // EINVAL for each direct write, as some file systems do
    uint64_t failPast = UINT64_MAX;  // a write that reaches past this offset fails
    int failError = ENOSPC;

    std::string bytes;
    int misaligned = 0;
    int directWrites = 0;
    int cachedWrites = 0;
    int writesAfterFailure = 0;

    // The moves to the storage: each start and each wait.
    int awaitError = 0;              // what each wait answers
    std::vector<std::pair<uint64_t, uint64_t>> starts; // offset, length
    // Bytes announced for the move before a write had covered all of them.
    int startsOfUnwrittenBytes = 0;
    int waitsForUnstartedBytes = 0;
    size_t mostPendingAtAWrite = 0;  // started and not waited for, at a write

    int WriteAt(const void* src, size_t n, uint64_t offset) override
    {
        // Chunks come from several threads and in no fixed order, so the content and the counters
        // are changed under one lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Asked before the failure is noted, so the first failing write doesn't count itself; each
        // later one does, even if it would succeed.
        if (m_failed)
            ++writesAfterFailure;
        if (offset + n > failPast) {
            m_failed = true;
            return failError;
        }
        if (m_align != 0) {
            // Left before the counters, so directWrites holds only the writes that were accepted.
            if (refuseDirectWrites)
                return EINVAL;
            // The offset, the length and the address in memory each have to be a multiple of the
            // alignment; with 4096, an offset of 639 would count as a fault.
            if (offset % m_align || n % m_align || reinterpret_cast<uintptr_t>(src) % m_align)
                ++misaligned;
            ++directWrites;
        } else {
            ++cachedWrites;
        }
        // A later chunk may arrive first. The gap before it is filled with zeros and marked as not
        // written in m_written, since a zero in bytes could also be real content.
        if (bytes.size() < offset + n) {
            bytes.resize(offset + n, '\0');
            m_written.resize(offset + n, 0);
        }
        bytes.replace(offset, n, static_cast<const char*>(src), n);
        std::fill_n(m_written.begin() + static_cast<std::ptrdiff_t>(offset), n, 1);
        mostPendingAtAWrite = std::max(mostPendingAtAWrite, m_pending.size());
        return 0;
    }
    void StartWriteBack(uint64_t offset, uint64_t n) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        starts.emplace_back(offset, n);
        // The size is tested first; otherwise the range for count could reach past the end of
        // m_written.
        if (offset + n > m_written.size() ||
            std::count(m_written.begin() + static_cast<std::ptrdiff_t>(offset),
                       m_written.begin() + static_cast<std::ptrdiff_t>(offset + n), 0) != 0)
            ++startsOfUnwrittenBytes;
        m_pending.insert(offset);
    }
    int AwaitWriteBack(uint64_t offset, uint64_t n) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (void)n;
        // erase returns 0 if no start with this offset is open, which is a wait without a start or
        // a second wait for the same one.
        if (m_pending.erase(offset) == 0)
            ++waitsForUnstartedBytes;
        return awaitError;
    }
    size_t BeginDirect() override { return m_align = offeredAlign; }
    void EndDirect() override { m_align = 0; }
    int SetLength(uint64_t n) override
    {
        // Direct writes have whole multiples of the alignment as their length, so the last one can
        // reach past the end of the data. 640 bytes at an alignment of 4096 take a write of 4096,
        // and this call cuts the file back to 640.
        bytes.resize(n, '\0');
        return 0;
    }
    void ThrowWriteError(int error) const override
    {
        throw FileError("Cannot write to file memory: " + std::system_category().message(error));
    }

private:
    std::mutex m_mutex;
    std::vector<char> m_written; // per byte: written at least once
    std::set<uint64_t> m_pending; // offsets of starts not waited for
    size_t m_align = 0;
    bool m_failed = false;
};

// Repeatable bytes that differ from seed to seed, so swapped or shifted pieces are noticed. The
// arithmetic wraps at 32 bits, as unsigned types do.
std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        // The top byte, because the low bits of such a generator repeat after a short run: the
        // lowest byte after 256 steps.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// A small record in front of a large block, as a case file has them.
struct Image {
    std::string head, bulk;
    std::vector<BytePiece> Pieces() const
    {
        // The pieces point into head and bulk, so the image must stay alive and unchanged until
        // the write has ended.
        return {{head.data(), head.size()}, {bulk.data(), bulk.size()}};
    }
    std::string Whole() const { return head + bulk; }
};

ChunkedWriteOptions Options(size_t chunk, int threads, bool direct, int writeBackLag = 0)
{
    ChunkedWriteOptions o;
    o.chunkBytes = chunk;
    o.threads = threads;
    o.direct = direct;
    // No lower limit on the size, so that even a tiny file is written directly where a test asks
    // for it.
    o.directFrom = 0;
    o.writeBackLag = writeBackLag;
    return o;
}
} // namespace

// The record's 639 bytes shift the block against the file: the file's offset 4096 is the block's
// byte 3457. Direct writes therefore can't simply use the block's own memory. A chunk size of 1
// with an alignment of 4096 also has to work, which needs writes larger than the chunk asked for.
TEST(ChunkedWrite, WritesThePiecesInOrderForEveryChunkSizeAndThreadCount)
{
    for (size_t bulk : {size_t{0}, size_t{1}, size_t{4095}, size_t{3 * 4096 + 17}, size_t{200001}}) {
        const Image image{Pattern(639, 1), Pattern(bulk, 2)};
        for (size_t chunk : {size_t{1}, size_t{4096}, size_t{3 * 4096}, size_t{1} << 20})
            for (int threads : {1, 2, 3, 8})
                for (size_t align : {size_t{0}, size_t{512}, size_t{4096}}) {
                    SCOPED_TRACE(testing::Message() << "bulk " << bulk << ", chunk " << chunk << ", "
                                                    << threads << " threads, alignment " << align);
                    MemoryFile file;
                    file.offeredAlign = align;
                    WriteChunked(file, image.Pieces(), Options(chunk, threads, true));
                    ASSERT_EQ(file.bytes, image.Whole());
                    EXPECT_EQ(file.misaligned, 0);
                    // Both directions at once: with an alignment on offer no write may go through
                    // the cache, and without one they have to.
                    EXPECT_EQ(file.cachedWrites == 0, align != 0);
                }
    }
}

TEST(ChunkedWrite, SmallFilesAndRefusedDirectWritesGoThroughTheCache)
{
    const Image image{Pattern(100, 3), Pattern(50000, 4)};
    MemoryFile small;
    small.offeredAlign = 4096;
    ChunkedWriteOptions o = Options(4096, 3, true);
    // One more than the 100 + 50000 bytes of the image, so the file is just too small for direct
    // writes.
    o.directFrom = 50101;
    WriteChunked(small, image.Pieces(), o);
    EXPECT_EQ(small.bytes, image.Whole());
    EXPECT_EQ(small.directWrites, 0);

    // The file system says yes to the request and no to each write.
    MemoryFile refusing;
    refusing.offeredAlign = 4096;
    refusing.refuseDirectWrites = true;
    WriteChunked(refusing, image.Pieces(), Options(4096, 3, true));
    EXPECT_EQ(refusing.bytes, image.Whole());
    // Refused writes aren't counted, so this shows that the same content was sent again through
    // the cache.
    EXPECT_GT(refusing.cachedWrites, 0);
}

TEST(ChunkedWrite, AFailedChunkIsReportedAndStopsTheOthers)
{
    const Image image{Pattern(639, 5), Pattern(300000, 6)};
    for (size_t align : {size_t{0}, size_t{4096}})
        for (int threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, alignment " << align);
            MemoryFile file;
            file.offeredAlign = align;
            // In chunks of 8192 the first one to reach past this offset is number 12, from 98304
            // to 106496, so good chunks come before it and many would follow.
            file.failPast = 100000;
            try {
                WriteChunked(file, image.Pieces(), Options(8192, threads, true));
                ADD_FAILURE() << "the failed chunk was not reported";
            } catch (const FileError& e) {
                EXPECT_STREQ(e.what(), "Cannot write to file memory: No space left on device");
            }
            // Every other thread finishes at most the chunk it holds (two
            // writes where it spans both pieces).
            EXPECT_LE(file.writesAfterFailure, 2 * (threads - 1));
        }
}

TEST(ChunkedWrite, WriteBackIsStartedForEachChunkOnceWrittenAndWaitedForALagBehind)
{
    const Image image{Pattern(639, 9), Pattern(300000, 10)};
    const size_t chunk = 8192;
    const uint64_t total = image.Whole().size();
    // Rounded up: 300639 bytes make 37 chunks, the last with 5727 bytes.
    const size_t chunks = (total + chunk - 1) / chunk;
    for (int lag : {0, 1, 3})
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "lag " << lag << ", " << threads << " threads");
            MemoryFile file;
            WriteChunked(file, image.Pieces(), Options(chunk, threads, false, lag));
            EXPECT_EQ(file.bytes, image.Whole());
            if (lag == 0) {
                // The move is left to the system.
                EXPECT_TRUE(file.starts.empty());
                continue;
            }
            // Every chunk's move is started once, after all of it was written.
            ASSERT_EQ(file.starts.size(), chunks);
            // Threads start their moves in any order; sorted by offset, the list can be compared
            // chunk by chunk, and a missing or doubled start stands out.
            std::sort(file.starts.begin(), file.starts.end());
            for (size_t c = 0; c < chunks; ++c)
                EXPECT_EQ(file.starts[c], std::make_pair(c * chunk, std::min<uint64_t>(chunk, total - c * chunk)));
            EXPECT_EQ(file.startsOfUnwrittenBytes, 0);
            if (threads == 1) {
                // In order: the chunk a lag behind is started before its wait,
                // and no more than lag chunks are in the cache at a write.
                EXPECT_EQ(file.waitsForUnstartedBytes, 0);
                // Before its write a chunk waits for the one lag places back, which leaves lag - 1
                // moves open. With a lag of 3, chunk 5 waits for chunk 2, and 3 and 4 are still
                // pending. With several threads this number isn't fixed, hence the test for one.
                EXPECT_EQ(file.mostPendingAtAWrite, static_cast<size_t>(lag - 1));
            }
        }
}

TEST(ChunkedWrite, AFailedMoveToTheStorageIsReportedAndStopsTheWrite)
{
    const Image image{Pattern(639, 11), Pattern(300000, 12)};
    for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        MemoryFile file;
        // The writes themselves succeed; only the wait brings the error, so a result of
        // AwaitWriteBack that was ignored would go unnoticed until here.
        file.awaitError = EIO;
        try {
            WriteChunked(file, image.Pieces(), Options(8192, threads, false, 2));
            ADD_FAILURE() << "the failed move was not reported";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), "Cannot write to file memory: Input/output error");
        }
        // Every later chunk begins with a wait: only the first two were
        // written (the first in two writes, the record and the cells).
        EXPECT_LE(file.cachedWrites, 3);
    }
}

TEST(ChunkedWrite, RealFileHasExactlyTheBytesWithAndWithoutTheCache)
{
    const fs::path folder = fs::temp_directory_path() / ("tm_chunked_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, because CreateNew refuses a
    // name that exists.
    fs::remove_all(folder);
    fs::create_directories(folder);
    int n = 0;
    for (size_t bulk : {size_t{10}, size_t{5 * 4096 + 3}, size_t{1} << 20})
        for (const auto& [direct, lag] : {std::pair{false, 0}, {false, 2}, {true, 0}}) {
            SCOPED_TRACE(testing::Message() << "bulk " << bulk << (direct ? ", direct" : ", cached")
                                            << ", write-back lag " << lag);
            const Image image{Pattern(639, 7), Pattern(bulk, 8)};
            const fs::path path = folder / ("f" + std::to_string(n++));
            File file;
            ASSERT_TRUE(file.CreateNew(path.string()));
            WriteChunked(file, image.Pieces(), Options(3 * 4096, 3, direct, lag));
            file.Sync();
            file.Close();
            std::ifstream in(path, std::ios::binary);
            // Reads to the end of the file, so padding left behind by a direct write would make
            // the strings differ.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image.Whole());
        }
    fs::remove_all(folder);
}
