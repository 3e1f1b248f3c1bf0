#pragma once
// One file's bytes, given as consecutive pieces, written in large chunks by
// one or several threads: past the system's cache where the file allows it,
// or through it, the move of each chunk to the storage started as it goes.
#include <cstddef>
#include <cstdint>
#include <vector>

class IPositionalSink;

struct BytePiece {
    const void* data = nullptr;
    size_t size = 0;
};

struct ChunkedWriteOptions {
    // Bytes a thread writes at once (rounded up to the alignment of direct
    // writes); each thread holds one such buffer.
    size_t chunkBytes = size_t{4} << 20;
    // Threads that write, the calling one included; 0: kDefaultThreads, no
    // more than the processors the process may use.
    int threads = 0;
    // Try writes past the cache; the file is written through it where they
    // are refused.
    bool direct = true;
    // Smaller files (a case without its field) go through the cache.
    uint64_t directFrom = uint64_t{256} << 10;
    // Through the cache: 0 leaves the move to the storage to the system;
    // otherwise it is started for each chunk as soon as it is written, and
    // a chunk is written only once the one `writeBackLag` chunks before it
    // has left the cache. The storage then works while the chunks are
    // copied, the final sync has little left to wait for, and the file
    // holds no more than about writeBackLag chunks of the cache.
    int writeBackLag = 0;

    static constexpr int kDefaultThreads = 4;
};

// Writes the concatenation of `pieces` from offset 0 of the empty file
// behind `sink` and leaves it exactly that long. Throws the FileError of the
// first chunk that failed or whose move to the storage failed (the other
// threads stop at their next chunk); the file's contents are then undefined.
void WriteChunked(IPositionalSink& sink, const std::vector<BytePiece>& pieces,
                  const ChunkedWriteOptions& options = {});
