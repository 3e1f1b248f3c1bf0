#pragma once
// The two directions bytes flow in (a source read in order, a sink written
// in order, and a sink written at offsets) and the error of a file behind
// them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

// The file itself failed: it cannot be opened, read or written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Reads up to n bytes; returns how many were read, 0 at the end.
    // Throws FileError on a read error.
    virtual size_t Read(void* dst, size_t n) = 0;
};

class IByteSink {
public:
    virtual ~IByteSink() = default;
    // Writes all n bytes or throws FileError.
    virtual void Write(const void* src, size_t n) = 0;
};

// A file written at given offsets, by several threads at once.
class IPositionalSink {
public:
    virtual ~IPositionalSink() = default;
    // Writes all n bytes at `offset`; 0, or the errno of the failure.
    virtual int WriteAt(const void* src, size_t n, uint64_t offset) = 0;
    // Asks that the writes go past the system's cache straight to the
    // storage. Returns the alignment that offsets, lengths and buffers then
    // need, or 0 when the file cannot be written so (nothing changed).
    virtual size_t BeginDirect() { return 0; }
    // Writes through the cache again.
    virtual void EndDirect() {}
    // Reserves storage for `bytes` (the length may grow to it); a hint whose
    // refusal is of no consequence.
    virtual void Reserve(uint64_t bytes) { (void)bytes; }
    // Starts moving the written bytes [offset, offset + bytes) from the
    // system's cache to the storage without waiting; a hint.
    virtual void StartWriteBack(uint64_t offset, uint64_t bytes) { (void)offset, (void)bytes; }
    // Waits until the bytes [offset, offset + bytes) whose move was started
    // have left the cache; 0, or the errno of a failed move (a file that
    // cannot tell gives 0, and the final sync reports).
    virtual int AwaitWriteBack(uint64_t offset, uint64_t bytes)
    {
        (void)offset, (void)bytes;
        return 0;
    }
    // Cuts or extends the file to `bytes`; 0, or the errno of the failure.
    virtual int SetLength(uint64_t bytes) = 0;
    // Raises the FileError of a failed write or length change.
    [[noreturn]] virtual void ThrowWriteError(int error) const = 0;
};
