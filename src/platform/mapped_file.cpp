#include "platform/mapped_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
uint64_t PageBytes()
{
    static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// Errors that say the file system has no reservation, not that it is full.
bool NoReservation(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS || error == ENOTSUP || error == EINVAL;
}

// Whether the file system of `fd` keeps its files in memory (and swap).
bool InMemory(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    constexpr unsigned long kTmpfs = 0x01021994, kRamfs = 0x858458f6;
    const auto type = static_cast<unsigned long>(fs.f_type);
    return type == kTmpfs || type == kRamfs;
}
} // namespace

MappedFile::~MappedFile()
{
    (void)Close();
}

int MappedFile::Open(const std::string& path, uint64_t bytes, bool inMemoryOnly)
{
    if (m_fd >= 0)
        return EBUSY;
    do
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        return ENOTSUP; // a file that takes writes only: the plain writes say more
    if (inMemoryOnly && !InMemory(m_fd)) {
        (void)Close();
        return ENOTSUP;
    }
    int rc;
    do
        rc = ::ftruncate(m_fd, static_cast<off_t>(bytes));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        (void)Close();
        return error;
    }
    m_length = bytes;
    // A first reservation tells whether the file system has them at all;
    // without, a store into a page the disk has no room for would end the
    // process instead of failing a write.
    const int reserved = bytes ? Reserve(0, std::min<uint64_t>(bytes, PageBytes())) : 0;
    if (reserved != 0) {
        (void)Close();
        return NoReservation(reserved) ? ENOTSUP : reserved;
    }
    if (bytes) {
        void* p = ::mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (p == MAP_FAILED) {
            (void)Close();
            return ENOTSUP;
        }
        m_data = static_cast<uint8_t*>(p);
    }
    return 0;
}

int MappedFile::Reserve(uint64_t offset, uint64_t bytes)
{
    if (m_fd < 0)
        return EBADF;
    if (bytes == 0)
        return 0;
    int rc;
    do
        rc = ::fallocate(m_fd, 0, static_cast<off_t>(offset), static_cast<off_t>(bytes));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

void MappedFile::Release(uint64_t offset, uint64_t bytes)
{
    if (!m_data || bytes == 0)
        return;
    const uint64_t page = PageBytes();
    const uint64_t lo = (offset + page - 1) / page * page, hi = (offset + bytes) / page * page;
    if (hi > lo)
        (void)::madvise(m_data + lo, static_cast<size_t>(hi - lo), MADV_DONTNEED);
}

int MappedFile::Close()
{
    if (m_data) {
        ::munmap(m_data, static_cast<size_t>(m_length));
        m_data = nullptr;
    }
    if (m_fd < 0)
        return 0;
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0 || errno == EINTR ? 0 : errno;
}
