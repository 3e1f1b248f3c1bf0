#pragma once
// A file of the file system as a byte stream: read, written in order or at
// offsets (file_positional.cpp), synced and closed with its errors reported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_stream.h"

// A file opened for reading or writing.
class File : public IByteSource, public IByteSink, public IPositionalSink {
public:
    enum class Mode { Read, Write };
    File() = default;
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading, or creates/truncates one for
    // writing. Returns false (errno set) when that fails, also when this
    // File is already open. Reading takes regular files only: anything else
    // (a folder, a FIFO, a device, a socket) is refused without blocking,
    // with errno EISDIR for a folder and EINVAL for the others, and
    // RefusedKind() names what it was.
    bool Open(const std::string& path, Mode mode);
    // Creates a new file for writing with the permission bits `mode` (less
    // the umask), failing if the path exists; a symbolic link at the path is
    // never followed.
    bool CreateNew(const std::string& path, unsigned mode = 0666);
    // After a failed Open for reading: what the path named when it was not
    // a regular file ("a folder", "a FIFO", ...); empty otherwise.
    const std::string& RefusedKind() const { return m_refusedKind; }
    // Sets the permission bits of the open file; returns false (errno set)
    // when that fails.
    bool SetMode(unsigned mode);
    // Gives the open file to `owner` and `group` where the system allows it;
    // returns false (errno set) when it does not.
    bool SetOwner(unsigned owner, unsigned group);
    // Forces the written data onto the storage device; FileError on failure.
    void Sync();
    // Closes the file; throws FileError when the data could not be written.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    size_t Read(void* dst, size_t n) override;
    void Write(const void* src, size_t n) override;

    // Positional writes (file_positional.cpp); they leave the sequential
    // position alone.
    int WriteAt(const void* src, size_t n, uint64_t offset) override;
    size_t BeginDirect() override;
    void EndDirect() override;
    void Reserve(uint64_t bytes) override;
    void StartWriteBack(uint64_t offset, uint64_t bytes) override;
    int AwaitWriteBack(uint64_t offset, uint64_t bytes) override;
    int SetLength(uint64_t bytes) override;
    [[noreturn]] void ThrowWriteError(int error) const override;

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_refusedKind;
};
