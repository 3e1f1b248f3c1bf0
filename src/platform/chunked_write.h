#pragma once
// One file's bytes, given as consecutive pieces, written in large chunks by
// several threads at once, past the system's cache where the file allows it.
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

    static constexpr int kDefaultThreads = 4;
};

// Writes the concatenation of `pieces` from offset 0 of the empty file
// behind `sink` and leaves it exactly that long. Throws the FileError of the
// first chunk that failed (the other threads stop at their next chunk); the
// file's contents are then undefined.
void WriteChunked(IPositionalSink& sink, const std::vector<BytePiece>& pieces,
                  const ChunkedWriteOptions& options = {});
