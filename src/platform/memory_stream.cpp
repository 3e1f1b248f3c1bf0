/*
 * Reads from the caller's memory, which is not copied and must outlive the source, and appends
 * written bytes to a string.
 */
#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>

MemorySource::MemorySource(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size)
{
}

size_t MemorySource::Read(void* dst, size_t n)
{
    // At position 8 of 10, asking for 5 gives 2, then 0.
    const size_t count = std::min(n, m_size - m_pos);
    if (count > 0)
        std::memcpy(dst, m_data + m_pos, count);
    m_pos += count;
    return count;
}

void MemorySink::Write(const void* src, size_t n)
{
    if (n > 0)
        m_bytes.append(static_cast<const char*>(src), n);
}
