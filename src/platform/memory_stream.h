#pragma once
// Byte streams over memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_stream.h"

// A byte source over memory (fuzzing, tests).
class MemorySource : public IByteSource {
public:
    MemorySource(const void* data, size_t size);
    size_t Read(void* dst, size_t n) override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A byte sink into memory.
class MemorySink : public IByteSink {
public:
    void Write(const void* src, size_t n) override;
    std::string m_bytes;
};
