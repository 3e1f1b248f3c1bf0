#pragma once
// The file driver the HDF5 export hands to the library: what the library
// writes goes straight into our own file, at the addresses it chose, so that
// the bytes are those of the library's file image without the image ever
// being held in memory.
//
// The library never meets a failing write: the first failure is kept, the
// writes after it are dropped, and the export reports it once the library
// has let go of the file (the library cannot close a file whose write
// failed). What the library reads back (its own metadata, and the small raw
// blocks it gathers before it writes them) comes from a copy of its small
// writes kept in memory.
#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class File;
class MappedFile;

class Hdf5Sink {
public:
    // Writes go to `file`, open for writing and empty.
    explicit Hdf5Sink(File& file);
    Hdf5Sink(const Hdf5Sink&) = delete;
    Hdf5Sink& operator=(const Hdf5Sink&) = delete;

    // A file access list that makes the library use this sink; -1 when the
    // library refuses the driver. The caller closes it.
    hid_t AccessList();

    // Raw data the export filled into the file's own pages: a write of
    // bytes that already lie at their place in `pages` (a mapping of the
    // same file) is not copied. Null: none.
    void UsePages(const MappedFile* pages) { m_filled = pages; }

    // After this, whatever the library writes is dropped: the file is what
    // it was, for a library that still writes when it closes the file.
    void Detach() { m_detached = true; }
    // The end of the address space the library has allocated: the file's
    // length.
    uint64_t EndOfAddress() const { return m_eoa; }
    // 0, or the errno of the first write that failed.
    int Error() const { return m_error; }

    // The driver's work (hdf5_sink.cpp).
    void Write(H5FD_mem_t type, uint64_t address, size_t size, const void* bytes);
    void Read(uint64_t address, size_t size, void* bytes) const;
    void SetEndOfAddress(uint64_t eoa) { m_eoa = eoa; }
    uint64_t EndOfFile() const { return m_eof; }

private:
    // Raw-data writes up to this size are kept for reading back: the blocks
    // the library gathers before writing are no larger.
    static constexpr size_t kKeptRawBytes = size_t{1} << 20;
    static constexpr uint64_t kPageBytes = 4096;

    File& m_file;
    uint64_t m_eoa = 0;
    uint64_t m_eof = 0;
    int m_error = 0;
    bool m_detached = false;
    const MappedFile* m_filled = nullptr;
    // The kept writes, by page of the file; a page not here reads as zeros.
    std::unordered_map<uint64_t, std::vector<unsigned char>> m_pages;
};
