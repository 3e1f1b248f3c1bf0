#include "platform/chunked_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/byte_stream.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace {
// A buffer for direct writes: `bytes` at an address aligned to `align`.
class AlignedBuffer {
public:
    AlignedBuffer(size_t bytes, size_t align) : m_size(bytes + align)
    {
        m_block = MapZeroPages(m_size);
        if (!m_block)
            return;
        AdviseHugePages(m_block, m_size);
        const auto at = reinterpret_cast<uintptr_t>(m_block);
        m_data = reinterpret_cast<uint8_t*>((at + align - 1) / align * align);
    }
    ~AlignedBuffer() { UnmapPages(m_block, m_size); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    uint8_t* Data() const { return m_data; }

private:
    void* m_block = nullptr;
    size_t m_size;
    uint8_t* m_data = nullptr;
};

// The file's bytes [from, to) as they lie in the pieces: `visit(data, size,
// offset)` for each run that one piece holds.
template <typename Visit>
void ForEachRun(const std::vector<BytePiece>& pieces, uint64_t from, uint64_t to, Visit&& visit)
{
    uint64_t start = 0;
    for (const BytePiece& piece : pieces) {
        const uint64_t end = start + piece.size;
        const uint64_t lo = std::max(start, from), hi = std::min(end, to);
        if (lo < hi && !visit(static_cast<const uint8_t*>(piece.data) + (lo - start),
                              static_cast<size_t>(hi - lo), lo))
            return;
        start = end;
        if (start >= to)
            return;
    }
}

// One pass over every chunk by `threads` threads; the errno of the first
// failure, or 0.
class ChunkPass {
public:
    ChunkPass(IPositionalSink& sink, const std::vector<BytePiece>& pieces, uint64_t total,
              size_t chunk, size_t align, int writeBackLag = 0)
        : m_sink(sink), m_pieces(pieces), m_total(total), m_chunk(chunk), m_align(align),
          m_chunks((total + chunk - 1) / chunk), m_lag(static_cast<uint64_t>(std::max(writeBackLag, 0)))
    {
    }

    int Run(int threads)
    {
        threads = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(threads), m_chunks));
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) {
            std::thread helper;
            // A thread the system refuses only makes the pass slower.
            if (!LaunchThread(helper, [this] { Work(); }))
                break;
            helpers.push_back(std::move(helper));
        }
        Work();
        for (std::thread& helper : helpers)
            helper.join();
        return m_error.load();
    }

private:
    void Fail(int error)
    {
        int none = 0;
        m_error.compare_exchange_strong(none, error);
    }

    void Work()
    {
        if (m_align == 0) {
            // Through the cache: straight from the pieces.
            for (uint64_t c; m_error.load() == 0 && (c = m_next++) < m_chunks;) {
                if (m_lag > 0 && c >= m_lag) {
                    // The chunk `m_lag` before is started by now (by this
                    // thread or another); waiting for one not yet written
                    // returns at once.
                    if (const int error = m_sink.AwaitWriteBack((c - m_lag) * m_chunk, m_chunk)) {
                        Fail(error);
                        return;
                    }
                }
                const uint64_t from = c * m_chunk, to = std::min(m_total, from + m_chunk);
                bool written = true;
                ForEachRun(m_pieces, from, to, [&](const uint8_t* data, size_t size, uint64_t at) {
                    const int error = m_sink.WriteAt(data, size, at);
                    if (error != 0)
                        Fail(error);
                    written = error == 0;
                    return written;
                });
                if (written && m_lag > 0)
                    m_sink.StartWriteBack(from, to - from);
            }
            return;
        }
        // Past the cache: each chunk gathered into an aligned buffer, the
        // last one padded with zeros to whole blocks (cut off afterwards).
        AlignedBuffer buffer(m_chunk, m_align);
        if (!buffer.Data()) {
            Fail(ENOMEM);
            return;
        }
        for (uint64_t c; m_error.load() == 0 && (c = m_next++) < m_chunks;) {
            const uint64_t from = c * m_chunk, to = std::min(m_total, from + m_chunk);
            uint8_t* out = buffer.Data();
            ForEachRun(m_pieces, from, to, [&](const uint8_t* data, size_t size, uint64_t at) {
                std::memcpy(out + (at - from), data, size);
                return true;
            });
            const size_t used = static_cast<size_t>(to - from);
            const size_t length = (used + m_align - 1) / m_align * m_align;
            std::memset(out + used, 0, length - used);
            if (const int error = m_sink.WriteAt(out, length, from))
                Fail(error);
        }
    }

    IPositionalSink& m_sink;
    const std::vector<BytePiece>& m_pieces;
    const uint64_t m_total;
    const size_t m_chunk;
    const size_t m_align; // 0: through the cache
    const uint64_t m_chunks;
    const uint64_t m_lag; // 0: the move to the storage left to the system
    std::atomic<uint64_t> m_next{0};
    std::atomic<int> m_error{0};
};
} // namespace

void WriteChunked(IPositionalSink& sink, const std::vector<BytePiece>& pieces,
                  const ChunkedWriteOptions& options)
{
    uint64_t total = 0;
    for (const BytePiece& piece : pieces)
        total += piece.size;
    int threads = options.threads > 0 ? options.threads : ChunkedWriteOptions::kDefaultThreads;
    if (options.threads <= 0)
        threads = std::min(threads, static_cast<int>(UsableProcessors().size()));
    threads = std::max(threads, 1);
    const size_t chunkBytes = std::max<size_t>(options.chunkBytes, 1);

    int error = 0;
    bool written = false;
    if (total > 0 && options.direct && total >= options.directFrom) {
        if (const size_t align = sink.BeginDirect()) {
            const uint64_t padded = (total + align - 1) / align * align;
            const size_t chunk =
                static_cast<size_t>(std::min<uint64_t>((chunkBytes + align - 1) / align * align, padded));
            sink.Reserve(padded);
            error = ChunkPass(sink, pieces, total, chunk, align).Run(threads);
            sink.EndDirect();
            // A file system may refuse direct writes only when they come:
            // then everything goes through the cache.
            written = error != EINVAL;
            if (!written)
                error = 0;
        }
    }
    if (!written && total > 0) {
        sink.Reserve(total);
        error = ChunkPass(sink, pieces, total, chunkBytes, 0, options.writeBackLag).Run(threads);
    }
    if (error == 0)
        error = sink.SetLength(total);
    if (error != 0)
        sink.ThrowWriteError(error);
}
