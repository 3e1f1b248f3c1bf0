#pragma once
// A case record in memory for the record tests: written, read back, and its
// revision word replaced.
#include <cstdint>
#include <string>

#include "case/aparam.h"
#include "platform/archive.h"

namespace case_record {
inline std::string Record(CAParam param)
{
    MemorySink sink;
    Archive ar(sink);
    param.Serialize(ar);
    ar.Close();
    return sink.m_bytes;
}

// Loads `bytes` into `target`; false when the archive refused them.
inline bool Load(const std::string& bytes, CAParam& target)
{
    MemorySource source(bytes.data(), bytes.size());
    Archive ar(source);
    try {
        target.Serialize(ar);
    } catch (const ArchiveError&) {
        return false;
    }
    return true;
}

inline std::string Int32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    return std::string(bytes, 4);
}

// The record with another revision word in front.
inline std::string WithRevision(std::string record, int32_t revision)
{
    return record.replace(0, 4, Int32(revision));
}
} // namespace case_record
