/*
 * Presents an Hdf5Sink to the HDF5 library as a file driver. AccessList registers the callback
 * table and stores a pointer to the sink in a file access list; Open takes that pointer out again,
 * and the later callbacks find the sink through SinkOf. Write passes bytes on to the file and
 * keeps copies of some in m_pages, from which Read answers.
 */
#include "export/hdf5_sink.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/mapped_file.h"

namespace {
// Our record of an open file of the driver; the library's part first.
struct SinkFile {
    // Must stay the first member: SinkOf and Close cast the library's H5FD_t pointer straight back
    // to SinkFile.
    H5FD_t pub;
    Hdf5Sink* sink;
};

// What the file access list carries to the driver's open.
struct SinkAccess {
    Hdf5Sink* sink;
};

Hdf5Sink& SinkOf(const H5FD_t* f)
{
    return *reinterpret_cast<const SinkFile*>(f)->sink;
}

H5FD_t* Open(const char*, unsigned, hid_t fapl, haddr_t)
{
    const auto* access = static_cast<const SinkAccess*>(H5Pget_driver_info(fapl));
    if (!access || !access->sink)
        return nullptr;
    auto* f = new SinkFile{};
    f->sink = access->sink;
    return &f->pub;
}

herr_t Close(H5FD_t* f)
{
    // Frees the record alone; the sink is not owned by it and can still be asked for its error and
    // length.
    delete reinterpret_cast<SinkFile*>(f);
    return 0;
}

// Two open files are the same one when they share a sink; the order of the addresses has no other
// meaning.
int Compare(const H5FD_t* a, const H5FD_t* b)
{
    const Hdf5Sink* x = &SinkOf(a);
    const Hdf5Sink* y = &SinkOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The features of the library's in-memory driver, which the export used
// before: the library then lays the file out as it did there.
herr_t Query(const H5FD_t*, unsigned long* flags)
{
    if (flags)
        *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
                 H5FD_FEAT_AGGREGATE_SMALLDATA;
    return 0;
}

haddr_t GetEoa(const H5FD_t* f, H5FD_mem_t)
{
    return SinkOf(f).EndOfAddress();
}

herr_t SetEoa(H5FD_t* f, H5FD_mem_t, haddr_t address)
{
    SinkOf(f).SetEndOfAddress(address);
    return 0;
}

haddr_t GetEof(const H5FD_t* f, H5FD_mem_t)
{
    return SinkOf(f).EndOfFile();
}

herr_t ReadBytes(H5FD_t* f, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* bytes)
{
    SinkOf(f).Read(address, size, bytes);
    return 0;
}

herr_t WriteBytes(H5FD_t* f, H5FD_mem_t type, hid_t, haddr_t address, size_t size, const void* bytes)
{
    SinkOf(f).Write(type, address, size, bytes);
    return 0;
}

herr_t Flush(H5FD_t*, hid_t, hbool_t)
{
    return 0;
}

herr_t Truncate(H5FD_t*, hid_t, hbool_t)
{
    return 0; // the export gives the file its length itself
}

H5FD_class_t MakeClass()
{
    H5FD_class_t c{};
    c.name = "tallowmere_export_sink";
    c.maxaddr = static_cast<haddr_t>(INT64_MAX);
    // With the weak degree the real close waits for the last object still open in the file, so the
    // sink has to last until then.
    c.fc_degree = H5F_CLOSE_WEAK;
    c.fapl_size = sizeof(SinkAccess);
    c.open = Open;
    c.close = Close;
    c.cmp = Compare;
    c.query = Query;
    c.get_eoa = GetEoa;
    c.set_eoa = SetEoa;
    c.get_eof = GetEof;
    c.read = ReadBytes;
    c.write = WriteBytes;
    c.flush = Flush;
    c.truncate = Truncate;
    // The macro is a brace list, which can initialise an array but not be assigned to one, hence
    // the copy.
    const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
    std::copy(map, map + H5FD_MEM_NTYPES, c.fl_map);
    return c;
}

hid_t DriverId()
{
    static const H5FD_class_t kClass = MakeClass();
    static hid_t id = -1;
    // Shutting the library down invalidates its ids, so a remembered one is checked and the driver
    // registered again if needed.
    if (id < 0 || H5Iis_valid(id) <= 0)
        id = H5FDregister(&kClass);
    return id;
}
} // namespace

Hdf5Sink::Hdf5Sink(File& file) : m_file(file) {}

hid_t Hdf5Sink::AccessList()
{
    const hid_t driver = DriverId();
    if (driver < 0)
        return -1;
    const hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
    // May be a local: the library copies fapl_size bytes of it into the list. What is copied is a
    // pointer, so the sink must outlive the list and the files opened with it.
    const SinkAccess access{this};
    if (fapl < 0 || H5Pset_driver(fapl, driver, &access) < 0) {
        if (fapl >= 0)
            H5Pclose(fapl);
        return -1;
    }
    return fapl;
}

void Hdf5Sink::Write(H5FD_mem_t type, uint64_t address, size_t size, const void* bytes)
{
    if (m_detached || m_error || size == 0)
        return;
    // Raised before the early return below, so that data filled in place counts towards the end of
    // the file too.
    m_eof = std::max(m_eof, address + size);
    if (m_filled && m_filled->Data() && address + size <= m_filled->Length() &&
        static_cast<const uint8_t*>(bytes) == m_filled->Data() + address)
        return; // filled in place
    if (type != H5FD_MEM_DRAW || size <= kKeptRawBytes) {
        const auto* in = static_cast<const unsigned char*>(bytes);
        // Split at page borders: 200 bytes at address 4000 put 96 into page 0 at offset 4000 and
        // 104 into page 1 at offset 0.
        for (uint64_t at = address; at < address + size;) {
            const uint64_t page = at / kPageBytes, offset = at % kPageBytes;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kPageBytes - offset, address + size - at));
            // A page seen for the first time is created here and zero-filled, so the bytes around
            // a short write read as zeros.
            std::vector<unsigned char>& kept = m_pages[page];
            if (kept.empty())
                kept.resize(kPageBytes);
            std::memcpy(kept.data() + offset, in + (at - address), n);
            at += n;
        }
    }
    m_error = m_file.WriteAt(bytes, size, address);
}

// Never goes to the file, so raw writes above kKeptRawBytes are not seen here.
void Hdf5Sink::Read(uint64_t address, size_t size, void* bytes) const
{
    auto* out = static_cast<unsigned char*>(bytes);
    for (uint64_t at = address; at < address + size;) {
        const uint64_t page = at / kPageBytes, offset = at % kPageBytes;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kPageBytes - offset, address + size - at));
        const auto kept = m_pages.find(page);
        if (kept == m_pages.end())
            std::memset(out + (at - address), 0, n);
        else
            std::memcpy(out + (at - address), kept->second.data() + offset, n);
        at += n;
    }
}
