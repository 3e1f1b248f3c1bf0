#pragma once
// The binary archive of the case file: a buffered (4096 bytes) stream of
// little-endian numbers and counted strings, in one direction, store or load.
// The streams it is made over come with it: the memory streams and the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/byte_stream.h"
#include "platform/file.h"
#include "platform/memory_stream.h"

// A read past the end, a malformed counted string, or a record that is not a
// valid case file.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archive {
public:
    static constexpr size_t kBufferSize = 4096;

    // A File is both: name the side, Archive(static_cast<IByteSink&>(file)).
    // Using an archive against its direction or after Close is a
    // std::logic_error.
    explicit Archive(IByteSink& sink);     // store direction
    explicit Archive(IByteSource& source); // load direction
    // Writes what is still buffered unless Close was called or an exception
    // is unwinding the transfer; errors are swallowed here (use Close).
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_sink != nullptr; }
    bool IsLoading() const { return m_source != nullptr; }

    void WriteByte(uint8_t v);
    void WriteInt32(int32_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A UTF-8 string (lone surrogates in the generalised 3-byte form) as the
    // counted wide string: FF FE FF, the length chain in UTF-16 code units,
    // then the code units.
    void WriteString(const std::string& text);
    // Raw bytes, as they are (bulk data already in file byte order).
    void WriteBytes(const void* src, size_t n);

    uint8_t ReadByte();
    int32_t ReadInt32();
    float ReadFloat();
    double ReadDouble();
    // Reads the counted string in any of its forms: wide, or single-byte
    // (Windows-1252) without the wide marker. Returns UTF-8. ArchiveError for
    // a cut-off length chain, a 64-bit length above 0x7FFFFFFF, or fewer
    // bytes than the length says (the text is read in pieces, so a huge
    // stated length costs no more memory than the bytes that are there).
    std::string ReadString();
    void ReadBytes(void* dst, size_t n);

    // Store: writes out the buffer (FileError on failure). Load: nothing.
    void Flush();
    // Flush, then the archive can no longer be used.
    void Close();

private:
    void CheckOpen(bool storing) const;
    void Put(const void* src, size_t n);
    void Get(void* dst, size_t n);          // ArchiveError at the end
    size_t TryGet(void* dst, size_t n);     // how many bytes there were
    void GetLengthPart(void* dst, size_t n); // ArchiveError: cut-off length
    uint64_t ReadStringLength(bool& wide);
    void WriteUint16(uint16_t v);
    void WriteUint32(uint32_t v);
    void WriteUint64(uint64_t v);
    uint32_t ReadUint32();
    uint64_t ReadUint64();

    IByteSink* m_sink = nullptr;
    IByteSource* m_source = nullptr;
    uint8_t m_buffer[kBufferSize];
    size_t m_pos = 0; // store: bytes pending; load: next byte to hand out
    size_t m_end = 0; // load: bytes valid in the buffer
    bool m_closed = false;
    bool m_atEnd = false; // load: the source reported its end
    int m_uncaught = 0;   // exceptions in flight when the archive was made
};
