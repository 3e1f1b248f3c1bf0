#pragma once
// A file written through its pages mapped into memory: the threads that
// fill a part of it write straight into the file's pages, side by side, with
// no copy and no system call per write. The space of a part is reserved on
// the file system before the part is written, so that a full disk is an
// error of the reservation and never a fault of a store into the pages.
#include <cstddef>
#include <cstdint>
#include <string>

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile(); // unmaps and closes; errors of an abandoned file are of no interest
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens the existing file at `path` for writing, gives it `bytes` bytes
    // (zeros where not yet written) and maps them. 0, or the errno of the
    // step that failed; ENOTSUP where the file cannot be written so (it
    // cannot be opened for reading too, its file system has no mapping of
    // it or no reservation, or, with `inMemoryOnly`, keeps its files on a
    // disk): it is then left closed for plain writes.
    int Open(const std::string& path, uint64_t bytes, bool inMemoryOnly = false);
    // The file's bytes, [0, Length()); store only into reserved parts.
    uint8_t* Data() const { return m_data; }
    uint64_t Length() const { return m_length; }

    // Reserves [offset, offset + bytes) on the file system. 0, or its errno.
    int Reserve(uint64_t offset, uint64_t bytes);
    // Lets go of the memory of the whole pages inside [offset, offset +
    // bytes) that this process holds for them: the file keeps their bytes.
    void Release(uint64_t offset, uint64_t bytes);

    // Unmaps and closes the file. 0, or the errno of the close. What is
    // stored reaches the disk with the file's sync, as written bytes do.
    int Close();

private:
    int m_fd = -1;
    uint8_t* m_data = nullptr;
    uint64_t m_length = 0;
};
