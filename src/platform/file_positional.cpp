// Writes of an open file at given offsets, and writes past the system's
// cache: what a large file written in parallel chunks needs.
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

namespace {
// Offsets, lengths and buffers of direct writes are aligned to at least a
// page: enough for every block device in use.
constexpr size_t kMinDirectAlign = 4096;

bool PowerOfTwo(size_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}
} // namespace

int File::WriteAt(const void* src, size_t n, uint64_t offset)
{
    if (m_fd < 0)
        return EBADF;
    const auto* in = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(m_fd, in + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return ENOSPC;
        done += static_cast<size_t>(put);
    }
    return 0;
}

size_t File::BeginDirect()
{
#if defined(__linux__) && defined(O_DIRECT)
    if (m_fd < 0)
        return 0;
    size_t align = kMinDirectAlign;
#if defined(STATX_DIOALIGN)
    // Where the system tells, it also tells when the file cannot be written
    // so at all; elsewhere the first write finds out.
    struct statx sx {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) == 0 && (sx.stx_mask & STATX_DIOALIGN)) {
        if (sx.stx_dio_offset_align == 0 || sx.stx_dio_mem_align == 0)
            return 0;
        for (size_t need : {size_t{sx.stx_dio_offset_align}, size_t{sx.stx_dio_mem_align}}) {
            if (!PowerOfTwo(need))
                return 0;
            if (need > align)
                align = need;
        }
    }
#endif
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) != 0)
        return 0;
    return align;
#else
    return 0;
#endif
}

void File::EndDirect()
{
#if defined(__linux__) && defined(O_DIRECT)
    if (m_fd < 0)
        return;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0 && (flags & O_DIRECT))
        (void)::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT);
#endif
}

void File::Reserve(uint64_t bytes)
{
#if defined(__linux__)
    // Not posix_fallocate: where the file system has no reservation it
    // would write the whole length once more.
    if (m_fd >= 0 && bytes > 0)
        (void)::fallocate(m_fd, 0, 0, static_cast<off_t>(bytes));
#else
    (void)bytes;
#endif
}

#if defined(__linux__)
namespace {
// sync_file_range over a range; EINTR retried. The errors of a file that
// cannot be synced so (a pipe, a file system without it) are no failure.
int SyncRange(int fd, uint64_t offset, uint64_t bytes, unsigned flags)
{
    if (fd < 0)
        return EBADF;
    int rc;
    do
        rc = ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(bytes), flags);
    while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EOPNOTSUPP)
        return 0;
    return errno;
}
} // namespace
#endif

void File::StartWriteBack(uint64_t offset, uint64_t bytes)
{
#if defined(__linux__)
    // A failure here shows at the wait or the final sync.
    (void)SyncRange(m_fd, offset, bytes, SYNC_FILE_RANGE_WRITE);
#else
    (void)offset, (void)bytes;
#endif
}

int File::AwaitWriteBack(uint64_t offset, uint64_t bytes)
{
#if defined(__linux__)
    // The wait takes the file's write-back error for itself (a later fsync
    // no longer sees it): it must be reported here.
    return SyncRange(m_fd, offset, bytes,
                     SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    (void)offset, (void)bytes;
    return 0;
#endif
}

int File::SetLength(uint64_t bytes)
{
    if (m_fd < 0)
        return EBADF;
    int rc;
    do
        rc = ::ftruncate(m_fd, static_cast<off_t>(bytes));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

void File::ThrowWriteError(int error) const
{
    std::string text = "Cannot write to file";
    if (!m_path.empty())
        text += " " + m_path;
    throw FileError(text + ": " + std::system_category().message(error));
}
